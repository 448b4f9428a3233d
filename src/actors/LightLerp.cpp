#include "actors/LightLerp.h"

#include "engine/GameObject.h"  // defines Component::getComponent
#include "engine/Smoothing.h"

namespace actors {

namespace {

constexpr float kPicco = 7.f;         // the intensity the flash rises toward
constexpr float kSogliaPicco = 6.8f;  // close enough to the peak: start fading
constexpr float kRateSale = 10.f;
constexpr float kRateScende = 8.f;

}  // namespace

void LightLerp::start() { myLight = getComponent<engine::Light>(); }

void LightLerp::update() {
  engine::Light* l = myLight.get();
  if (l == nullptr) return;
  const float dt = deltaTime();
  if (riduciLuminosita)
    l->intensity = engine::smooth::lerp(l->intensity, 0.f, kRateScende * dt);
  else if (l->intensity < kSogliaPicco)
    l->intensity = engine::smooth::lerp(l->intensity, kPicco, kRateSale * dt);
  else
    riduciLuminosita = true;
}

}  // namespace actors
