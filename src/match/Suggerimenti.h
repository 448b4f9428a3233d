#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace match {

// One random hint on the panel it belongs to (the start scene puts it on the overlay that covers
// the screen while the play scene loads): a copy of one of nine prepared hint panels, or a panel
// that shows one of three written tips. At most one hint in the object's lifetime.
class Suggerimenti : public engine::Component {
 public:
  // How many hint numbers there are: the nine prepared panels and the three written tips.
  static constexpr int kNumeroSuggerimenti = 12;
  static constexpr int kPannelliPronti = 9;
  // The written tips, for hint numbers 9, 10 and 11 in this order.
  static constexpr std::array<std::string_view, 3> kConsigli{
      "sometimes the path that looks better might not be the best.",
      "find the best path to get three stars.",
      "you can not go on the tiles occupied by bunny, zoe or mr. ellephant.",
  };
  static constexpr float kRitardo = 0.65f;  // seconds after the hint object starts

  // Set by the scene: at least 10 template names; 0..8 complete hint panels, 9 a panel whose first
  // child holds a text label for a written tip.
  std::vector<std::string> panelSugg;

  engine::Ref<engine::GameObject> p;  // the hint panel created
  int randSugg = -1;                  // the drawn hint number, 0..11; -1 before the draw

  // Draws the hint number and shows that hint.
  void creaSuggerimento();
  // Shows hint number n (0..11) as creaSuggerimento does after its draw, and forgets the templates.
  void mostraSuggerimento(int n);

 protected:
  void onEnable() override;
  void start() override;
};

}  // namespace match
