#pragma once

// Turns the desktop's SDL events into the engine's input model (InputModel.h): SDL's fingers,
// mouse, wheel and keys, and the loss of the window's focus.

#include <SDL_events.h>

#include "app/platform/InputModel.h"

namespace app::platform {

class InputMapper : public InputModel {
 public:
  // Feeds one event; returns true when the event was input (consumed here).
  bool handle(const SDL_Event& event);
};

}  // namespace app::platform
