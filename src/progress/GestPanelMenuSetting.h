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
class GestPanelMenuSetting : public engine::Component {
 public:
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

 protected:
  void start() override;

 private:
  void nascondiConferma();
};

}  // namespace progress
