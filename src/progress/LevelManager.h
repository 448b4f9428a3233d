#pragma once

#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine::ui {
class Button;
class Image;
class Label;
class PointerInput;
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
  // Quicker ways through many levels, beside the arrows: a jump to level 1 and a jump to the
  // frontier. Optional; each takes input only when it would move the selection.
  engine::ui::Button* btnPrimo = nullptr;
  engine::ui::Button* btnUltimo = nullptr;

  // An arrow held down pages on by itself: the first extra step after kAttesaRipetizione, then
  // steps that come quicker, from kIntervalloRipetizione down to kIntervalloMinimo.
  static constexpr float kAttesaRipetizione = 0.4f;
  static constexpr float kIntervalloRipetizione = 0.25f;
  static constexpr float kIntervalloMinimo = 0.05f;
  static constexpr float kAccelerazioneRipetizione = 0.8f;  // each interval of the last one
  // The time, from the press, at which a held arrow takes its n-th extra step (n from 1).
  static float istantePassoRipetuto(int n);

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
  // The jumps: to level 1, and to the frontier (the highest level the player may choose).
  void OnClickBtnPrimo();
  void OnClickBtnUltimo();
  // True, once, when the click an arrow gets on release ends a hold that already paged: that
  // release is not one more step.
  bool rilascioDopoRipetizione();

 protected:
  void start() override;
  void update() override;

 private:
  void mostraLivello();
  void saltaA(int livello);
  void aggiornaSalti();

  int lvlsel_ = 1;
  // The arrow held down (+1 forward, -1 back, 0 none), for how long, and its extra steps so far.
  int frecciaTenuta_ = 0;
  float secondiTenuta_ = 0.f;
  int passiRipetuti_ = 0;
  bool ignoraRilascio_ = false;
  // The scene's pointer dispatch, found at the first press and kept.
  engine::Ref<engine::ui::PointerInput> pointer_;
};

}  // namespace progress
