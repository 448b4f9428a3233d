#include "powerups/PowerTimeLock.h"

#include "actors/Player.h"
#include "engine/ui/Widgets.h"
#include "match/GestTimer.h"

namespace powerups {

void PowerTimeLock::usaPowerUp() {
  actors::Player* p = player.get();
  // The move timer is handed to the character at match start.
  if (!p || !p->gestTimer) return;
  match::GestTimer& timer = *p->gestTimer;
  timer.stopCompletoCountDown();
  if (timer.lblTimeRestante) timer.lblTimeRestante->text = "\xE2\x88\x9E";  // "∞" in UTF-8
  timer.tempoInfinito = true;
  PowerUp::usaPowerUp();
}

}  // namespace powerups
