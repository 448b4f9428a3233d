#pragma once

#include "engine/Component.h"

namespace engine::ui {
class UiAnimation;
}

namespace progress {

// Opens and closes the friends panel, one press each.
class PanelFriends : public engine::Component {
 public:
  engine::ui::UiAnimation* animPanelFriend = nullptr;  // set by the scene
  bool eAperto = false;

  void OnClickOpenCloseAnimPanelFriend();
};

}  // namespace progress
