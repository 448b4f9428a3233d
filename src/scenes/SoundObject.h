#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {
class GameObject;
class World;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine
namespace progress {
class SoundManager;
}

namespace scenes {

// The sound manager object of a scene: background music on its own object, jingles on its first
// child, power-up sounds on its third. The clips are named for the front end, which makes their sound.
progress::SoundManager& buildSoundManager(engine::World& world);

// A music or sound switch: a button with an icon (a sprite the front end paints, which the sound
// manager turns white or black) above a small caption that stays readable either way.
struct SoundSwitch {
  engine::ui::Button* button;
  engine::ui::Image* icon;
};
SoundSwitch makeSoundSwitch(engine::GameObject& parent, std::string name, engine::Vec2 anchor, engine::Vec2 size,
                            std::string caption, std::string iconSprite);

}  // namespace scenes
