#pragma once

namespace engine {
class GameObject;
class World;
}
namespace scenery {
class SkyDriver;
}

namespace scenes {

inline constexpr int kPlaySceneNumber = 1;
inline constexpr const char* kPlaySceneName = "p1";

// Registers the play scene: the board setup with its solver and end of match, the templates of
// the tile, the character, the three enemies, the star and the effects, the lights, the framing
// points and follow camera, the move timer and the HUD with the energy bar and its stars.
void registerPlayScene(engine::World& world);

// The board's templates, shared by the play scene and the editor: "Piastrella" (the tile, as
// buildTile makes it), "Player", "Bunny", "Zoe", "Elephant", "Stella", "FrecciaPart", "Fulmine".
void registerBoardTemplates(engine::World& world);
engine::GameObject& buildTile(engine::World& world);

// The game's day sky on `sun`, whose turn is the sun's: the "day" sky material, tinted for the
// game's camera. The play scene's and the start scene's.
scenery::SkyDriver& addDaySky(engine::GameObject& sun);

}  // namespace scenes
