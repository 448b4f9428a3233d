#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace powerups {

// The panel of power-up buttons of the play scene. Its children are buttons prepared by the scene,
// all inactive; when the scene starts it shows one per power-up the loaded level offers, in the
// level's order, gives each the behaviour of its kind and lays them out two to a row.
class PosizionaPowerUp : public engine::Component {
 public:
  // The first button's place, and the step between columns and between rows, in canvas pixels.
  static constexpr float kXSinistra = -60.f;
  static constexpr float kXDestra = 20.f;
  static constexpr float kYPrimaRiga = -20.f;
  static constexpr float kPassoRiga = 75.f;

  // The buttons shown, in the level's order.
  std::vector<engine::Ref<engine::GameObject>> listaPowerUp;

  // Places the buttons: x alternates between the two columns, y moves by a row after every second one.
  void posizionaPowerUp(const std::vector<engine::Ref<engine::GameObject>>& pulsanti);

 protected:
  void start() override;
};

}  // namespace powerups
