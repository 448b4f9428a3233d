#pragma once

#include "engine/Component.h"

namespace progress {

// A loading spinner: turns its object 3 degrees a frame backwards about its forward axis.
class RotateCircleLoading : public engine::Component {
 protected:
  void update() override;
};

}  // namespace progress
