#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"

namespace actors {

// A single flash of its own light: the intensity rises to about 7, then dies away toward 0, once.
// A light that is already at 6.8 or more when it starts goes straight to dying away.
class LightLerp : public engine::Component {
 public:
  engine::Ref<engine::Light> myLight;  // its own light, taken at start
  bool riduciLuminosita = false;       // the flash is fading

 protected:
  void start() override;
  void update() override;
};

}  // namespace actors
