#pragma once

namespace engine {
class World;
}

namespace scenes {

inline constexpr int kPlaySceneNumber = 1;
inline constexpr const char* kPlaySceneName = "p1";

// Registers the play scene: the board setup with its solver and end of match, the templates of
// the tile, the character, the three enemies, the star and the effects, the lights, the framing
// points and follow camera, the move timer and the HUD with the energy bar and its stars.
void registerPlayScene(engine::World& world);

}  // namespace scenes
