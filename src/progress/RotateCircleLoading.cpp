/*
 * Turns its object by a fixed angle per update, regardless of elapsed time.
 */
#include "progress/RotateCircleLoading.h"

#include "engine/GameObject.h"

namespace progress {

void RotateCircleLoading::update() { gameObject().rotateLocal(engine::kForward, -3.f); }

}  // namespace progress
