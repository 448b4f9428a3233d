#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

namespace progress {

// Pins its image's colour to `c` every frame, whatever an animation did to it.
class fixAnimColor : public engine::Component {
 public:
  engine::Color c = engine::Color::white();

 protected:
  void update() override;
};

}  // namespace progress
