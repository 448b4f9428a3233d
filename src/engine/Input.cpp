/*
 * Replaces the input snapshot, first saving the old held keys for keyPressed().
 */
#include "engine/Input.h"

namespace engine {

void Input::setFrame(InputFrame frame) {
  previousKeys_ = std::move(frame_.keysHeld);
  frame_ = std::move(frame);
}

}  // namespace engine
