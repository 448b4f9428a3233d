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
  if (discesa_ > 0.f) {
    discesa_ -= dt;
    if (!gameOver) vistaVicina(dt);
  }
}

void SmoothFollow::inquadraSubito() {
  engine::GameObject* bersaglio = target.get();
  if (bersaglio == nullptr) return;
  engine::GameObject& self = gameObject();
  const engine::Vec3 posBersaglio = bersaglio->position();
  const engine::Quat giro = engine::fromEulerDegrees({0.f, engine::toEulerDegrees(bersaglio->rotation()).y, 0.f});
  engine::Vec3 pos = posBersaglio - giro * engine::kForward * distance;
  pos.y = posBersaglio.y + height;
  self.setPosition(pos);
  self.lookAt(posBersaglio);
}

void SmoothFollow::scendiAllaVistaVicina(float secondi) { discesa_ = secondi; }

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
  // A player who asks for the top view keeps it: the opening's descent stops.
  if (piu) discesa_ = 0.f;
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
  else if (prima > ora) {  // pinching
    discesa_ = 0.f;
    vistaDallAlto(dt);
  }
}

void SmoothFollow::vistaDallAlto(float dt) {
  distance = engine::smooth::lerp(distance, kDistanzaAlto, kRateDistanza * dt);
  height = engine::smooth::lerp(height, altezzaVistaAlto, kRateAltezza * dt);
}

void SmoothFollow::vistaVicina(float dt) {
  distance = engine::smooth::lerp(distance, kDistanzaVicina, kRateDistanza * dt);
  height = engine::smooth::lerp(height, kAltezzaVicina, kRateAltezza * dt);
}

}  // namespace actors
