#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class UiAnimation;
}  // namespace ui
}  // namespace engine
namespace match {
class GameOverManager;
}

namespace progress {

// The play scene's settings menu with its exit confirmation, on the object that holds the menu's
// button and the menu. It appears 2 s into the match; opening the menu hides the power-up buttons;
// confirming the exit ends the match as failed.
//
// In the play scene the menu is a pause: while it or the exit confirmation is open the world's time
// stands still (no swipes, no move timer, no enemies, no delayed calls; the panels' clips run on
// unscaled time), and the button that opens it shows only while a match is being played, not
// over the end-of-match panels or the overlay.
class GestPanelMenuSetting : public engine::Component {
 public:
  engine::GameObject* btnMenuSetting = nullptr;          // the button that opens the menu (scene)
  engine::ui::UiAnimation* anim = nullptr;  // the menu's: default clip opens, "AnimCloseMenuSetting" closes
  engine::GameObject* panelListPower = nullptr;        // the power-up buttons (scene)
  match::GameOverManager* gameOverManager = nullptr;
  engine::ui::UiAnimation* animPanelExitGame = nullptr;  // the exit confirmation (scene)
  engine::ui::Image* imgBackground = nullptr;            // backdrop (scene)
  bool eAperto = false;

  void openCloseMenuSetting();
  void onClickBtnExitGame();
  void onClickContinueGame();
  void onClickBtnConfirmExitGame();
  void autoEnable();

  bool inPausa() const { return inPausa_; }

 protected:
  void start() override;
  void update() override;
  void onDestroy() override { riprendi(); }

 private:
  void nascondiConferma();
  void pausa();
  void riprendi();

  bool inPartita_ = false;      // the play scene: the menu pauses the match
  bool inPausa_ = false;
  float scalaDelTempo_ = 1.f;   // the time scale the pause gives back
};

}  // namespace progress
