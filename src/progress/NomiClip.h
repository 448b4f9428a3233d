#pragma once

#include <string_view>

namespace progress {

// The names of the clips that bring the game's menus in and take them out. The scenes give every
// menu panel these two clips (engine::ui::UiAnimation::addShowHideClips), and the game's panels
// close themselves by playing the hide clip.
inline constexpr std::string_view kMenuShowClip = "AnimMenuShow";
inline constexpr std::string_view kMenuHideClip = "AnimMenuHide";

}  // namespace progress
