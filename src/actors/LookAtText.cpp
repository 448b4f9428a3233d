#include "actors/LookAtText.h"

#include <cmath>
#include <string>

#include <glm/gtx/quaternion.hpp>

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
  // The camera's own turn puts the label's front away from the camera, the side a text reads
  // correctly from, with the text's up along the screen's up: looking at a point with the world's
  // up instead would spin the labels around the board's centre when the camera looks down on it.
  // Without a camera it keeps its turn, and the energy-loss label still rises and fades.
  if (const engine::GameObject* cam = transCamera.get()) {
    const engine::Quat turn = cam->rotation();
    if (!turned_ || turn != cameraTurn_ || self.transformStamp() != placedAt_) {
      // A turn is a unit quaternion: its conjugate undoes it, with no division.
      const engine::GameObject* parent = self.parent();
      self.setLocalRotation(parent ? glm::conjugate(parent->rotation()) * turn : turn);
      turned_ = true;
      cameraTurn_ = turn;
      placedAt_ = self.transformStamp();
    }
  }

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

void PernoVersoCamera::start() { transCamera = world().findWithTag("MainCamera"); }

void PernoVersoCamera::lateUpdate() {
  const engine::GameObject* cam = transCamera.get();
  if (!cam) return;
  engine::GameObject& self = gameObject();
  if (const engine::GameObject* parent = self.parent()) {
    const float right = glm::dot(parent->position() - cam->position(), cam->right());
    engine::Vec3 local = self.localPosition();
    const float x = right > sogliaLato ? -std::abs(local.x) : std::abs(local.x);
    if (x != local.x) {
      local.x = x;
      self.setLocalPosition(local);
    }
  }
  const engine::Vec3 toward = cam->position() - self.position();
  if (glm::dot(toward, toward) < 1e-8f) return;
  self.setRotation(glm::rotation(engine::kUp, glm::normalize(toward)));
}

}  // namespace actors
