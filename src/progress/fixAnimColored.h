#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

namespace progress {

// Puts its image's colour back to the colour it had at start whenever something changes it.
class fixAnimColored : public engine::Component {
 protected:
  void start() override;
  void update() override;

 private:
  engine::Color stored_;
};

}  // namespace progress
