/*
 * Advances a cycle position each frame and derives from it, in this order, the object's turn, the
 * light's colour and intensity, and the star offset.
 */
#include "actors/LightDriver.h"

#include "engine/GameObject.h"

namespace actors {

namespace {

constexpr float kOraAlba = 0.25f;  // the cycle position of the sunrise: the light shines level
constexpr float kGradiPerCiclo = 360.f;

}  // namespace

void LightDriver::start() {
  time = startTime;
  if (!light) light = getComponent<engine::Light>();
}

void LightDriver::update() {
  if (timeSpeed == 0.f) return;
  time += timeSpeed * deltaTime();
  if (time > 1.f) time -= 1.f;

  // At time 0.5 this gives (0.5 - 0.25) * 360 = 90 degrees, the overhead position.
  gameObject().setRotation(engine::fromEulerDegrees({(time - kOraAlba) * kGradiPerCiclo, 0.f, 0.f}));
  if (engine::Light* l = light.get()) {
    l->color = sunColor.evaluate(time);
    l->intensity = intensity.evaluate(time);
  }

  starOffset_ = {0.f, time * starsSpeed};
  if (onStarOffset) onStarOffset(starOffset_);
}

}  // namespace actors
