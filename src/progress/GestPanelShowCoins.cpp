/*
 * Copies the stored coin count into the label and plays the opening clip only while the panel
 * counts as closed, so repeated calls refresh the number without replaying it. Closing likewise
 * does nothing unless the panel is open.
 */
#include "progress/GestPanelShowCoins.h"

#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "progress/StatoSalvato.h"

namespace progress {

void GestPanelShowCoins::start() {
  if (!anim) anim = getComponent<engine::ui::UiAnimation>();
  if (!lblNCoins && gameObject().childCount() > 1)
    lblNCoins = gameObject().child(1).getComponentInChildren<engine::ui::Label>(true);
}

int GestPanelShowCoins::mostraGettoniDisponibili() {
  // A count never stored reads as 0.
  const int coins = world().settings().getInt(chiavi::nCoins, 0);
  if (lblNCoins) lblNCoins->text = std::to_string(coins);
  if (!panelAperto) {
    if (anim) anim->play(anim->defaultClip());
    panelAperto = true;
  }
  return coins;
}

void GestPanelShowCoins::chiudiPanel() {
  if (!panelAperto) return;
  if (anim) anim->play("AnimPanelCoinsForPanelLoseHide");
  panelAperto = false;
}

}  // namespace progress
