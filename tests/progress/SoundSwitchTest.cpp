/*
 * Checks the music and sound switches from the button or method call down to what is heard. The
 * first test follows a switch across a scene change: click, stored setting, the next scene's
 * SoundManager, mixer group, volume of the source. The second stays in the play scene and toggles
 * the sounds twice. Both run a few frames after loading a scene before they look at its objects.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/HeadlessRuntime.h"
#include "engine/ui/Widgets.h"
#include "progress/SoundManager.h"
#include "scenes/Game.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace {

// Looks the manager up by tag at each call, so after a scene change it gives the new scene's one.
// It needs a loaded scene that holds the tagged object, since the result is dereferenced directly.
progress::SoundManager& soundOf(engine::World& w) {
  return *w.findWithTag("SoundManager")->getComponent<progress::SoundManager>();
}

TEST(SoundSwitches, MusicSwitchedOffInTheStartSceneStaysOffInTheNextScene) {
  engine::HeadlessRuntime rt;
  scenes::GameConfig config;
  config.levelsText = "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\"}";
  scenes::assembleGame(rt.world(), std::move(config));
  rt.world().loadScene(scenes::kStartSceneNumber);
  rt.runFrames(2);
  rt.world().find("btnMusic")->getComponent<engine::ui::Button>()->click();
  // The default of 1 means an absent key would read as on, so a 0 here proves that the click
  // stored the switch.
  EXPECT_EQ(rt.world().settings().getInt("musicaOn", 1), 0);
  EXPECT_EQ(soundOf(rt.world()).imgBtnMusic->color, engine::Color::black());

  rt.world().loadScene(scenes::kPlaySceneNumber);
  rt.runFrames(2);
  ASSERT_EQ(rt.world().activeSceneName(), "p1");
  EXPECT_FALSE(soundOf(rt.world()).musicaOn);
  float db = 0.f;
  ASSERT_TRUE(rt.world().globals<engine::AudioMixer>().getFloat("Musica", db));
  EXPECT_EQ(db, -80.f);
  EXPECT_TRUE(soundOf(rt.world()).suoniOn) << "the other switch is untouched";
  // What is heard: the music's source is silent through its group.
  auto* music = rt.world().findWithTag("SoundManager")->getComponent<engine::AudioSource>();
  ASSERT_NE(music, nullptr);
  // The mixer's -80 dB must come out as exactly 0, not as the tiny factor of 0.0001 that the
  // decibel formula would give.
  EXPECT_EQ(music->effectiveVolume(), 0.f);
}

TEST(SoundSwitches, TheSoundSwitchSilencesTheCharactersStepsButNotTheMusic) {
  engine::HeadlessRuntime rt;
  scenes::registerPlayScene(rt.world());
  rt.world().loadScene(scenes::kPlaySceneNumber);
  rt.runFrames(2);
  engine::GameObject* player = rt.world().findWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* steps = player->getComponent<engine::AudioSource>();
  auto* music = rt.world().findWithTag("SoundManager")->getComponent<engine::AudioSource>();
  ASSERT_NE(steps, nullptr);
  // The volume before the switch is checked as well, so the silence below cannot come from a
  // source that was quiet all along.
  EXPECT_GT(steps->effectiveVolume(), 0.5f);
  // No frame is run between the toggle and the checks: the switch must take effect at once, and
  // the second call must bring the steps back.
  soundOf(rt.world()).suoniOnOff();
  EXPECT_EQ(steps->effectiveVolume(), 0.f);
  EXPECT_GT(music->effectiveVolume(), 0.5f);
  soundOf(rt.world()).suoniOnOff();
  EXPECT_GT(steps->effectiveVolume(), 0.5f);
}

}  // namespace
