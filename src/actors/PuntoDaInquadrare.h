#pragma once

#include <array>
#include <cstdint>

#include "actors/SmoothFollow.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace actors {

// The point the follow camera frames. It glides after the character, or, while the camera is up
// in the top view (above the camera's `sogliaVistaAlto`), slowly after the board's centre.
//
// Its step runs after all other per-frame work (lateUpdate) and always before the camera's in the
// same frame: the camera calls aggiornaPunto() first when it follows this point, and the step runs
// at most once per frame, so the point's own lateUpdate, before or after, does nothing more.
class PuntoDaInquadrare : public engine::Component {
 public:
  // [0] the character (registered by it on its first frame); [1] the board's central framing point.
  std::array<engine::Ref<engine::GameObject>, 2> transDaInquadrare;
  int idInquadra = 0;                     // the target in use
  float velocitaSmoothPiastrella = 10.f;  // the following rate
  engine::Ref<SmoothFollow> smoothFollow; // the camera whose height picks the target

  // True when a and b differ by less than the tolerance.
  static bool IsApproximately(float a, float b, float tolerance);

  // This frame's step: follow the target in use, then pick the target for the next frame from the
  // camera's height. Runs once per frame; later calls in the same frame do nothing.
  void aggiornaPunto();

 protected:
  void lateUpdate() override { aggiornaPunto(); }

 private:
  std::uint64_t ultimoFrame_ = 0;  // frame numbers start at 1
};

}  // namespace actors
