#include "actors/Stella.h"

#include "engine/GameObject.h"
#include "engine/Smoothing.h"

namespace actors {

namespace {

constexpr float kVelocitaVortice = 1500.f;  // degrees per second of the win whirl
constexpr float kRateVortice = 100.f;       // reaches the whirl in one frame at up to 100 frames/s
constexpr float kRateRimpicciolisce = 2.f;

}  // namespace

void Stella::update() {
  const float dt = deltaTime();
  engine::GameObject& self = gameObject();
  // The turn uses the speed of the frame before: the whirl shows from the next frame on.
  self.rotateLocal(engine::kForward, velocitaRotazione * dt);
  if (partitaVinta) {
    velocitaRotazione = engine::smooth::lerp(velocitaRotazione, kVelocitaVortice, kRateVortice * dt);
    self.setLocalScale(engine::smooth::lerp(self.localScale(), engine::Vec3(0.f), kRateRimpicciolisce * dt));
  }
}

}  // namespace actors
