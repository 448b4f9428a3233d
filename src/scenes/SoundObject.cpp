/*
 * Sets up a scene's sound manager with its audio sources and clip names, and builds the buttons
 * that switch music and sound. A switch comes back without a click handler: the caller adds one
 * and gives the icon to the manager.
 */
#include "scenes/SoundObject.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"
#include "progress/SoundManager.h"

namespace scenes {

using engine::GameObject;
using engine::World;

progress::SoundManager& buildSoundManager(World& w) {
  GameObject& sound = w.createObject("SoundManager");
  sound.setTag("SoundManager");
  sound.addComponent<engine::AudioSource>().outputGroup = "Musica";
  w.createObject("Jingles", &sound).addComponent<engine::AudioSource>().outputGroup = "MusicaFine";
  // Has no audio source here, but its place matters: it keeps "PowerUps" the third child.
  w.createObject("Steps", &sound);
  w.createObject("PowerUps", &sound).addComponent<engine::AudioSource>().outputGroup = "Suoni";
  auto& sm = sound.addComponent<progress::SoundManager>();
  sm.clipWin = {"win", 2.5f};
  sm.clipLose = {"lose", 2.5f};
  sm.musiche = {{"music-0", 90.f}, {"music-1", 90.f}, {"music-2", 90.f}};
  sm.suonoTimerLockPP = {"powerup-timelock", 1.f};
  sm.suonoKillEnemyPP = {"powerup-kill", 1.f};
  sm.suonoLightOnPP = {"powerup-light", 1.f};
  sm.suonoDimezzaPesoPP = {"powerup-weight", 0.5f};
  return sm;
}

SoundSwitch makeSoundSwitch(GameObject& parent, std::string name, engine::Vec2 anchor, engine::Vec2 size,
                            std::string caption, std::string iconSprite) {
  engine::ui::Button& button = engine::ui::makeButton(parent, std::move(name), anchor, {0.f, 0.f}, size);
  GameObject& o = button.gameObject();
  // The icon fills the upper part, the caption the strip below it; neither takes the pointer.
  const float side = std::min(size.x, size.y) * 0.62f;
  // For a 100 by 100 switch the side is 62 and the centre lies 37 below the top edge, so the icon
  // spans 6 to 68. The caption spans 68 to 98, just under it.
  engine::ui::Image& icon =
      engine::ui::makeImage(o, "imgIcon", {0.5f, 1.f}, {0.f, -side * 0.5f - size.y * 0.06f}, {side, side});
  icon.sprite = std::move(iconSprite);
  icon.raycastTarget = false;
  engine::ui::Label& label =
      engine::ui::makeLabel(o, "Label", {0.5f, 0.f}, {0.f, size.y * 0.17f}, {size.x - 12.f, size.y * 0.3f}, std::move(caption));
  // Small switches shrink the text with their height; from about 85 units up it stays at 22.
  label.fontSize = std::min(22.f, size.y * 0.26f);
  label.color = engine::Color::white();
  label.wrap = false;
  label.raycastTarget = false;
  return {&button, &icon};
}

}  // namespace scenes
