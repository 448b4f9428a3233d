#pragma once

#include <functional>

#include "actors/Curve.h"
#include "actors/Gradient.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"

namespace actors {

// The day cycle of the sun: a position `time` in 0..1 that runs at `timeSpeed` per second and wraps,
// turning the object (and its directional light) about x so that the sun is at the horizon at 0.25
// and 0.75 and overhead at 0.5, and giving the light the colour and intensity of that time of day.
// A `timeSpeed` of 0 holds everything still.
//
// The procedural sky (scenery::SkyDriver, on the same object) follows the object's turn by itself
// and moves its stars with the cycle: the offset (0, time x starsSpeed) is kept readable as
// starOffset() and handed each frame the cycle runs to `onStarOffset`, which the scene connects to
// the sky's starOffset property.
class LightDriver : public engine::Component {
 public:
  Gradient sunColor;                 // the light's colour over the cycle (set by the scene)
  Curve intensity{{0.f, 1.f}};       // the light's intensity over the cycle (set by the scene)
  float startTime = 0.f;             // `time` at start
  float timeSpeed = 0.f;             // cycles per second
  float starsSpeed = 0.f;            // star texture offset per cycle
  float time = 0.f;                  // the position in the cycle, 0..1

  // The light driven: its own light unless the scene set another before start.
  engine::Ref<engine::Light> light;
  // Receives the star offset every frame the cycle runs.
  std::function<void(engine::Vec2)> onStarOffset;

  void setSpeed(float v) { timeSpeed = v; }
  // The star offset computed on the last frame the cycle ran; (0, 0) before that.
  engine::Vec2 starOffset() const { return starOffset_; }

 protected:
  void start() override;
  void update() override;

 private:
  engine::Vec2 starOffset_{0.f};
};

}  // namespace actors
