#include "actors/SmoothFollow.h"

#include "actors/PuntoDaInquadrare.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Smoothing.h"
#include "engine/World.h"

namespace actors {

namespace {

// The two views the zoom moves between, and the rates of the move.
constexpr float kDistanzaAlto = 2.f;
constexpr float kAltezzaAlto = 45.f;
constexpr float kDistanzaVicina = 8.f;
constexpr float kAltezzaVicina = 5.f;
constexpr float kRateDistanza = 1.f;
constexpr float kRateAltezza = 2.f;

}  // namespace

void SmoothFollow::lateUpdate() {
  engine::GameObject* bersaglio = target.get();
  if (bersaglio == nullptr) return;
  // The point glides after the character in its own lateUpdate; run that step now (it runs once
  // per frame) so the camera does not frame the point's place of the frame before.
  if (auto* punto = bersaglio->getComponent<PuntoDaInquadrare>(); punto && punto->isActiveAndEnabled())
    punto->aggiornaPunto();
  const float dt = deltaTime();
  segui(*bersaglio, dt);
  zoomDaTastiera(dt);
  zoomConDueDita(dt);
}

void SmoothFollow::segui(engine::GameObject& bersaglio, float dt) {
  engine::GameObject& self = gameObject();
  const engine::Vec3 posBersaglio = bersaglio.position();
  const float yawVoluto = engine::toEulerDegrees(bersaglio.rotation()).y;
  const float altezzaVoluta = posBersaglio.y + height;

  const float yaw = engine::smooth::lerpAngle(engine::toEulerDegrees(self.rotation()).y, yawVoluto,
                                              rotationDamping * dt);
  const float altezza = engine::smooth::lerp(self.position().y, altezzaVoluta, heightDamping * dt);

  // Behind the target along the new yaw (a turn about the vertical axis only), at the new height.
  const engine::Quat giro = engine::fromEulerDegrees({0.f, yaw, 0.f});
  engine::Vec3 pos = posBersaglio - giro * engine::kForward * distance;
  pos.y = altezza;
  self.setPosition(pos);
  self.lookAt(posBersaglio);
}

void SmoothFollow::zoomDaTastiera(float dt) {
  const engine::Input& in = world().input();
  // The keypad plus counts as the plus key: on many keyboards it is the only key that types "+".
  const bool piu = in.keyHeld(engine::Key::Plus) || in.keyHeld(engine::Key::KeypadPlus) ||
                   in.keyHeld(engine::Key::Alpha0);
  const bool meno = in.keyHeld(engine::Key::Minus) || in.keyHeld(engine::Key::Alpha9);
  if (piu || gameOver) vistaDallAlto(dt);
  if (meno && !gameOver) vistaVicina(dt);
}

void SmoothFollow::zoomConDueDita(float dt) {
  const engine::Input& in = world().input();
  if (in.touchCount() != 2) return;
  const engine::Touch& a = in.touch(0);
  const engine::Touch& b = in.touch(1);
  const float prima = glm::length((a.position - a.delta) - (b.position - b.delta));
  const float ora = glm::length(a.position - b.position);
  if (prima < ora) vistaVicina(dt);       // spreading
  else if (prima > ora) vistaDallAlto(dt);  // pinching
}

void SmoothFollow::vistaDallAlto(float dt) {
  distance = engine::smooth::lerp(distance, kDistanzaAlto, kRateDistanza * dt);
  height = engine::smooth::lerp(height, kAltezzaAlto, kRateAltezza * dt);
}

void SmoothFollow::vistaVicina(float dt) {
  distance = engine::smooth::lerp(distance, kDistanzaVicina, kRateDistanza * dt);
  height = engine::smooth::lerp(height, kAltezzaVicina, kRateAltezza * dt);
}

}  // namespace actors
