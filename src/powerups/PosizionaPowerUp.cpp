#include "powerups/PosizionaPowerUp.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "levels/WeightCode.h"
#include "powerups/PowerKillEnemy.h"
#include "powerups/PowerLight.h"
#include "powerups/PowerPeso.h"
#include "powerups/PowerTimeLock.h"
#include "powerups/enPowerUp.h"
#include "progress/StaticValue.h"

namespace powerups {

using engine::GameObject;

namespace {

void aggiungiComportamento(GameObject& pulsante, enPowerUp tipo) {
  switch (tipo) {
    case enPowerUp::TIMER: pulsante.addComponent<PowerTimeLock>(); break;
    case enPowerUp::KILL: pulsante.addComponent<PowerKillEnemy>(); break;
    case enPowerUp::LUCI: pulsante.addComponent<PowerLight>(); break;
    case enPowerUp::PESO: pulsante.addComponent<PowerPeso>(); break;
    case enPowerUp::FREEZE: break;  // no effect exists, and no code offers it
  }
}

}  // namespace

void PosizionaPowerUp::start() {
  // A level that offers none shows no button.
  const auto& sv = world().globals<progress::StaticValue>();
  if (!sv.livelloCaricato || sv.livelloCaricato->powerUP.empty()) return;
  // One button per offered code, in the record's order.
  listaPowerUp.clear();
  const auto codici = levels::splitText(sv.livelloCaricato->powerUP, '-');
  for (std::size_t i = 0; i < codici.size(); ++i) {
    if (i >= gameObject().childCount()) {
      engine::log::warning("il livello offre " + std::to_string(codici.size()) + " power-up, la scena ha " +
                           std::to_string(gameObject().childCount()) + " pulsanti");
      break;
    }
    GameObject& pulsante = gameObject().child(i);
    listaPowerUp.emplace_back(&pulsante);
    // An unknown code shows an inert button, so the others keep their places.
    if (const auto tipo = powerUpDaCodice(codici[i])) aggiungiComportamento(pulsante, *tipo);
    pulsante.setActive(true);
  }
  // Laid out side by side.
  posizionaPowerUp(listaPowerUp);
}

void PosizionaPowerUp::posizionaPowerUp(const std::vector<engine::Ref<GameObject>>& pulsanti) {
  for (std::size_t i = 0; i < pulsanti.size(); ++i) {
    GameObject* o = pulsanti[i].get();
    if (!o) continue;
    const engine::Vec2 pos{i % 2 == 0 ? kXSinistra : kXDestra, kYPrimaRiga + kPassoRiga * static_cast<float>(i / 2)};
    if (auto* rect = o->getComponent<engine::ui::Rect>()) {
      rect->anchoredPosition = pos;
      rect->syncTransform();
    } else {
      o->setLocalPosition({pos.x, pos.y, 0.f});
    }
  }
}

}  // namespace powerups
