#pragma once

#include <array>
#include <vector>

#include "engine/Component.h"

namespace engine::ui {
class Button;
class Image;
class Label;
}  // namespace engine::ui

namespace progress {

// The level selection of the start scene: a level number between a back and a forward button and
// three stars with the best result at the shown level. The player pages from level 1 up to the
// frontier, the first level not yet completed; the shown level is the chosen one for the start
// button. After a won match that improved the progress it animates the stars just earned and,
// when that win unlocked the next level (or was on level 1), steps forward by itself.
class LevelManager : public engine::Component {
 public:
  // The clip each star image's animation plays for a star just earned.
  static constexpr const char* kClipStellaNuova = "AnimStellaNuova";
  static constexpr float kAttesaPassoAvanti = 1.45f;  // seconds: the stars animate first

  // Set by the scene.
  engine::ui::Label* lblLevelSelect = nullptr;
  engine::ui::Button* btnAvanti = nullptr;
  engine::ui::Button* btnIndietro = nullptr;
  std::array<engine::ui::Image*, 3> imgStar{nullptr, nullptr, nullptr};

  // Stars per completed level, index 0 = level 1.
  std::vector<int> nStelle;

  int lvlSelezionato() const { return lvlsel_; }
  // Also publishes the level as the chosen one (StaticValue::numLVLattuale).
  void setLvlSelezionato(int livello);
  // The highest selectable level: one past the completed ones.
  int frontiera() const { return static_cast<int>(nStelle.size()) + 1; }

  // Reads the progress, chooses the level to show, animates new stars, sets the label.
  void getLvlAttuale();
  // Disables the buttons at the ends of the range; never enables one.
  void setStatoBtnOnStart();
  // Lights the stars of the shown level: white up to its best result, black after.
  void setStelleOnUI();
  // After the game server replaced the progress string.
  void setStatoLVL_scena();
  void OnClickBtnAvanti();
  void OnClickBtnIndietro();

 protected:
  void start() override;

 private:
  void mostraLivello();

  int lvlsel_ = 1;
};

}  // namespace progress
