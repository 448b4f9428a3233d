/*
 * Each press picks its clip from the open flag, then flips that flag.
 */
#include "progress/PanelFriends.h"

#include "engine/ui/UiAnimation.h"

namespace progress {

void PanelFriends::OnClickOpenCloseAnimPanelFriend() {
  if (animPanelFriend) animPanelFriend->play(eAperto ? "AnimPanelFriendClose" : "AnimPanelFriend");
  eAperto = !eAperto;
}

}  // namespace progress
