#include "actors/LookAtText.h"

#include <string>

#include "engine/Color.h"
#include "engine/Smoothing.h"
#include "engine/World.h"

namespace actors {

namespace {

constexpr float kRateSvanisce = 1.f;  // colour toward transparent
constexpr float kRateSale = 1.f;      // local height toward kAltezzaFinale
constexpr float kAltezzaFinale = 2.f;

}  // namespace

void LookAtText::start() {
  transCamera = world().findWithTag("MainCamera");
  if (gameObject().compareTag("lblEnergiaPersa")) {
    isLblEnergiaPersa = true;
    lblEnergPersa = getComponent<engine::ui::Label>();
    lblRectPos = &gameObject();
    posIniz = gameObject().localPosition();
  }
}

void LookAtText::update() {
  engine::GameObject& self = gameObject();
  // Looking at the point mirrored through the label away from the camera turns its front away
  // from the camera, which is the side a text reads correctly from. Without a camera it keeps its
  // turn, and the energy-loss label still rises and fades.
  if (const engine::GameObject* cam = transCamera.get())
    self.lookAt(2.f * self.position() - cam->position());

  if (!isLblEnergiaPersa) return;
  const float dt = deltaTime();
  if (engine::ui::Label* label = lblEnergPersa.get())
    label->color = engine::smooth::lerp(label->color, engine::Color::transparent(), kRateSvanisce * dt);
  if (engine::GameObject* place = lblRectPos.get()) {
    engine::Vec3 p = place->localPosition();
    p.y = engine::smooth::lerp(p.y, kAltezzaFinale, kRateSale * dt);
    place->setLocalPosition(p);
  }
}

void LookAtText::isPersa(int quantita) {
  if (!isLblEnergiaPersa) return;
  if (engine::ui::Label* label = lblEnergPersa.get()) {
    label->text = "-" + std::to_string(quantita);
    label->color = engine::Color::red();
  }
  if (engine::GameObject* place = lblRectPos.get()) place->setLocalPosition(posIniz);
}

}  // namespace actors
