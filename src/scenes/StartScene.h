#pragma once

#include <string>

namespace engine {
class World;
}

namespace scenes {

inline constexpr int kStartSceneNumber = 0;
inline constexpr const char* kStartSceneName = "StartMenuScene";
// The resource the start scene reads the levels from (assets/levels.txt).
inline constexpr const char* kLevelsResource = "levels";

// Registers the start scene: the lives and coins counters, the level selection, the panel for the
// end of lives, the end-of-levels panel, the tutorial, the overlay with its loading hint, and the
// start button. The levels come from the resource "levels".
void registerStartScene(engine::World& world);
// The same with a levels text of the caller's (tests, the simulator).
void registerStartScene(engine::World& world, std::string levelsText);

}  // namespace scenes
