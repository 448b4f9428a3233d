#pragma once

namespace engine {
class World;
}
namespace progress {
class SoundManager;
}

namespace scenes {

// The sound manager object of a scene: background music on its own object, jingles on its first
// child, power-up sounds on its third. The clips are named for the front end, which makes their sound.
progress::SoundManager& buildSoundManager(engine::World& world);

}  // namespace scenes
