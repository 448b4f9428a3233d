#include "scenes/SoundObject.h"

#include "engine/Audio.h"
#include "engine/World.h"
#include "progress/SoundManager.h"

namespace scenes {

using engine::GameObject;
using engine::World;

progress::SoundManager& buildSoundManager(World& w) {
  GameObject& sound = w.createObject("SoundManager");
  sound.setTag("SoundManager");
  sound.addComponent<engine::AudioSource>().outputGroup = "Musica";
  w.createObject("Jingles", &sound).addComponent<engine::AudioSource>().outputGroup = "MusicaFine";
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

}  // namespace scenes
