/*
 * Drives music and effects through three mixer controls in decibels and keeps the two on/off
 * switches in the settings. awake fills in missing audio sources by child position; start applies
 * the stored switches and delays the choice of track. Each toggle then changes mixer, button
 * colour and setting together. After forceMusicToOff, update fades the same "Musica" control that
 * the music toggle writes.
 */
#include "progress/SoundManager.h"

#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "progress/StatoSalvato.h"
#include "progress/StaticValue.h"

namespace progress {

engine::AudioMixer& SoundManager::mixer(engine::World& world) {
  auto& m = world.globals<engine::AudioMixer>();
  for (const char* name : {"Musica", "MusicaFine", "Suoni"}) {
    float ignored = 0.f;
    // A failed read marks a control not yet exposed. Only then is it created at kOnDb, so later
    // calls leave the current volumes alone.
    if (!m.getFloat(name, ignored)) {
      m.expose(name, kOnDb);
      // Each control is the volume of the output group of the same name.
      m.routeGroup(name, name);
    }
  }
  return m;
}

void SoundManager::awake() {
  engine::GameObject& o = gameObject();
  if (!musicaBackground) musicaBackground = o.getComponent<engine::AudioSource>();
  if (!musicaWinLose && o.childCount() > 0) musicaWinLose = o.child(0).getComponent<engine::AudioSource>();
  if (!audioSourcePowerUp && o.childCount() > 2) audioSourcePowerUp = o.child(2).getComponent<engine::AudioSource>();
}

void SoundManager::start() {
  engine::SettingsStore& store = world().settings();
  const int musicStored = store.getInt(chiavi::musicaOn, 1);
  const int soundsStored = store.getInt(chiavi::suoniOn, 1);
  invoke("setMusica", 0.5f, [this] { setMusica(); });
  // Raises the control again if a fade left it low. This must precede the switches below, or it
  // would undo the mute set by musicaOnOff.
  mixer(world()).setFloat("Musica", kOnDb);
  // Both switches start on, so each call below turns its switch off.
  if (soundsStored == 0) suoniOnOff();
  if (musicStored == 0) musicaOnOff();
}

void SoundManager::setMusica() {
  if (world().activeSceneName() != "p1" || musiche.empty()) return;
  const auto& sv = world().globals<StaticValue>();
  const int level = sv.livelloCaricato ? sv.livelloCaricato->level : 0;
  const auto count = static_cast<int>(musiche.size());
  // The remainder of a negative level is negative in C++, hence the added count: with 4 tracks,
  // level 6 gives 2 and level -1 gives (-1 + 4) % 4 = 3.
  const int track = ((level % count) + count) % count;
  if (musicaBackground) {
    musicaBackground->setClip(musiche[static_cast<std::size_t>(track)]);
    musicaBackground->setLoop(true);
    musicaBackground->play();
  }
  musiche.clear();  // chosen once per scene
}

void SoundManager::musicaOnOff() {
  musicaOn = !musicaOn;
  const float db = musicaOn ? kOnDb : kOffDb;
  auto& m = mixer(world());
  m.setFloat("Musica", db);
  // "MusicaFine" follows the same switch, but the fade in update leaves it alone.
  m.setFloat("MusicaFine", db);
  if (imgBtnMusic) imgBtnMusic->color = musicaOn ? engine::Color::white() : engine::Color::black();
  world().settings().setInt(chiavi::musicaOn, musicaOn ? 1 : 0);
}

void SoundManager::suoniOnOff() {
  suoniOn = !suoniOn;
  mixer(world()).setFloat("Suoni", suoniOn ? kOnDb : kOffDb);
  if (imgBtnSound) imgBtnSound->color = suoniOn ? engine::Color::white() : engine::Color::black();
  world().settings().setInt(chiavi::suoniOn, suoniOn ? 1 : 0);
}

void SoundManager::playClipWinLose(bool haiVinto) {
  if (!musicaWinLose) return;
  musicaWinLose->setClip(haiVinto ? clipWin : clipLose);
  musicaWinLose->play();
}

void SoundManager::playSuonoPowerUp(powerups::enPowerUp kind) {
  if (!audioSourcePowerUp) return;
  const engine::AudioClip* clip = nullptr;
  bool loop = false;
  switch (kind) {
    case powerups::enPowerUp::TIMER: clip = &suonoTimerLockPP; break;
    case powerups::enPowerUp::KILL: clip = &suonoKillEnemyPP; break;
    case powerups::enPowerUp::LUCI: clip = &suonoLightOnPP; break;
    case powerups::enPowerUp::PESO:
      clip = &suonoDimezzaPesoPP;
      // This sound repeats until stopSuonoPowerUp or another power-up's clip replaces it.
      loop = true;
      break;
    // Returns before the source is touched, so a sound already playing goes on.
    case powerups::enPowerUp::FREEZE: return;
  }
  // A new clip replaces whatever the source was playing, so the new sound always starts.
  audioSourcePowerUp->setClip(*clip);
  audioSourcePowerUp->setLoop(loop);
  if (!audioSourcePowerUp->isPlaying()) audioSourcePowerUp->play();
}

void SoundManager::stopSuonoPowerUp() {
  if (audioSourcePowerUp) audioSourcePowerUp->stop();
}

void SoundManager::forceMusicToOff() {
  forceMusicOff = true;
  float db = kOnDb;
  // The fade starts from the control's present level, which avoids a jump in volume.
  mixer(world()).getFloat("Musica", db);
  musicVol = db;
}

void SoundManager::update() {
  if (!forceMusicOff || !musicaOn) return;
  // Each frame covers a share of the distance still left to kOffDb: at 0.02 s per frame that is 2
  // * 0.02 = 4%, so the drop is fast at first and then slows.
  musicVol = engine::smooth::lerp(musicVol, kOffDb, 2.f * deltaTime());
  mixer(world()).setFloat("Musica", musicVol);
}

}  // namespace progress
