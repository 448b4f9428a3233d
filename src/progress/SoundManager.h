#pragma once

#include <array>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "powerups/enPowerUp.h"

namespace engine::ui {
class Image;
}

namespace progress {

// Music and sounds of a scene: the background track of a level, the win and lose jingles, the
// power-up sounds, the music and sound switches kept in the stored settings, and the music's fade at
// the end of a match. Volumes go through the mixer's "Musica", "MusicaFine" and "Suoni" controls
// (0 dB on, -80 dB off).
class SoundManager : public engine::Component {
 public:
  static constexpr float kOnDb = 0.f;
  static constexpr float kOffDb = -80.f;

  // Taken from the object: its own source, its first child's, its third child's.
  engine::AudioSource* musicaBackground = nullptr;
  engine::AudioSource* musicaWinLose = nullptr;
  engine::AudioSource* audioSourcePowerUp = nullptr;
  // Set by the scene.
  engine::ui::Image* imgBtnMusic = nullptr;
  engine::ui::Image* imgBtnSound = nullptr;
  engine::AudioClip clipWin;
  engine::AudioClip clipLose;
  std::vector<engine::AudioClip> musiche;  // the play scene's three tracks
  engine::AudioClip suonoTimerLockPP, suonoKillEnemyPP, suonoLightOnPP, suonoDimezzaPesoPP;

  bool musicaOn = true;
  bool suoniOn = true;
  bool forceMusicOff = false;
  float musicVol = 0.f;

  void playClipWinLose(bool haiVinto);
  // The sound of a power-up kind; the weight's loops until stopped, FREEZE has none.
  void playSuonoPowerUp(powerups::enPowerUp kind);
  void stopSuonoPowerUp();
  void forceMusicToOff();
  void musicaOnOff();
  void suoniOnOff();
  void setMusica();

  static engine::AudioMixer& mixer(engine::World& world);

 protected:
  void awake() override;
  void start() override;
  void update() override;
};

}  // namespace progress
