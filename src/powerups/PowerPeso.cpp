#include "powerups/PowerPeso.h"

#include "actors/Player.h"
#include "engine/GameObject.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "progress/SoundManager.h"

namespace powerups {

namespace {
constexpr float kPrimoLampo = 0.2f;    // the first tile flashes this long after the press
constexpr float kPassoLampo = 0.05f;   // and each following one this much later
constexpr float kDurataLampo = 0.25f;  // how long a tile stays lit
}  // namespace

void PowerPeso::usaPowerUp() {
  actors::Player* p = player.get();
  if (!p || !p->gameOverManager) return;
  levels::GameManager* gm = p->gameOverManager->getGameManager();
  if (!gm) return;
  // Computed from the count rather than summed, so that the last tiles of a large board do not drift.
  int n = 0;
  for (const auto& entry : gm->listPiastrelle) {
    engine::GameObject* o = entry.get();
    auto* tile = o ? o->getComponent<levels::Piastrella>() : nullptr;
    if (!tile) continue;
    tile->invocaColore_dimezzaPeso(kPrimoLampo + kPassoLampo * static_cast<float>(n));
    ++n;
  }
  invoke("fermaSuonoPowerUp", static_cast<float>(gm->listPiastrelle.size()) * kPassoLampo + kDurataLampo,
         [this] { fermaSuonoPowerUp(); });
  PowerUp::usaPowerUp();
}

void PowerPeso::fermaSuonoPowerUp() {
  if (progress::SoundManager* sm = soundManager.get()) sm->stopSuonoPowerUp();
}

}  // namespace powerups
