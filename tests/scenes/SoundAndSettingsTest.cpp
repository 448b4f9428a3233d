// Music, sound switches, the settings menu with its exit, and the coin counter on the play scene.

#include <gtest/gtest.h>

#include "actors/Player.h"
#include "engine/Audio.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "match/GameOverManager.h"
#include "progress/GestPanelMenuSetting.h"
#include "progress/GestPanelShowCoins.h"
#include "progress/SoundManager.h"
#include "scenes/MatchSimulation.h"

using scenes::MatchSimulation;

namespace {

// Each test opens its own level. A second `open` replaces the simulation, so references taken from
// the earlier one must not be used after it.
struct SoundAndSettings : ::testing::Test {
  std::unique_ptr<MatchSimulation> sim;

  // The settings go in before `load`, as the scene reads them when it starts. A failed assertion
  // here leaves only this function, not the test that called it.
  void open(int level, int musicStored = 1, int soundsStored = 1, int lives = 3) {
    scenes::SimOptions o;
    o.levelsText = levels::JSLevel(level, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();
    sim = std::make_unique<MatchSimulation>(o);
    sim->world().settings().setInt("musicaOn", musicStored);
    sim->world().settings().setInt("suoniOn", soundsStored);
    sim->world().settings().setInt("nVite", lives);
    std::string error;
    ASSERT_TRUE(sim->load(error)) << error;
  }
  progress::SoundManager& sound() {
    return *sim->world().findWithTag("SoundManager")->getComponent<progress::SoundManager>();
  }
  float mixer(const char* name) {
    // A value no test expects, so a parameter the mixer does not know fails the caller's
    // comparison as well as the check here.
    float db = 99.f;
    EXPECT_TRUE(sim->world().globals<engine::AudioMixer>().getFloat(name, db)) << name;
    return db;
  }
  // The menu's holder hides itself for the first 2 s, so it is looked for among all objects.
  progress::GestPanelMenuSetting& menu() {
    for (auto* o : sim->world().allObjects())
      if (auto* m = o->getComponent<progress::GestPanelMenuSetting>()) return *m;
    // The function returns a reference and so has no way to say "none"; throwing fails the test at
    // once.
    throw std::runtime_error("no settings menu");
  }
  match::GameOverManager& gom() { return *sim->gameManager()->getComponent<match::GameOverManager>(); }
  // True only if the object and all its parents are active. A name that is not found also counts
  // as not shown, so a check that something is hidden passes for a misspelt name too.
  bool shown(const char* name) {
    auto* o = sim->world().find(name);
    return o && o->activeInHierarchy();
  }
};

// The four cases agree with the level number modulo 3: 4 gives track 1, 8 gives track 2, 3 and 6
// give track 0. Silence at 0.4 s and sound at 0.6 s pin the start between the two.
TEST_F(SoundAndSettings, EachLevelPlaysItsTrackHalfASecondIn) {
  struct Case {
    int level;
    const char* track;
  } cases[] = {{4, "music-1"}, {3, "music-0"}, {6, "music-0"}, {8, "music-2"}};
  for (const auto& c : cases) {
    open(c.level);
    // Fetched again for every case, because `open` has just replaced the whole world.
    auto* source = sound().musicaBackground;
    sim->wait(0.4);
    EXPECT_FALSE(source->isPlaying());
    sim->wait(0.2);
    ASSERT_TRUE(source->isPlaying()) << c.level;
    EXPECT_EQ(source->clip()->name, c.track) << c.level;
    EXPECT_TRUE(source->loop());
  }
}

// A switch that is off puts its mixer parameters at -80 dB and its button image in black; on means
// 0 dB and white. The music switch drives two parameters, Musica and MusicaFine.
TEST_F(SoundAndSettings, StoredSwitchesAreHonouredAndTogglingStoresThem) {
  open(1, 0, 1);
  sim->wait(0.1);
  EXPECT_FALSE(sound().musicaOn);
  EXPECT_EQ(mixer("Musica"), -80.f);
  EXPECT_EQ(mixer("MusicaFine"), -80.f);
  EXPECT_EQ(mixer("Suoni"), 0.f);
  EXPECT_EQ(sound().imgBtnMusic->color, engine::Color::black());
  EXPECT_EQ(sound().imgBtnSound->color, engine::Color::white());

  // One toggle has to change both the mixer and the stored setting, or the choice would be lost at
  // the next start.
  sound().suoniOnOff();
  EXPECT_EQ(mixer("Suoni"), -80.f);
  EXPECT_EQ(sim->world().settings().getInt("suoniOn"), 0);
  sound().musicaOnOff();
  EXPECT_EQ(mixer("Musica"), 0.f);
  EXPECT_EQ(sim->world().settings().getInt("musicaOn"), 1);
}

TEST_F(SoundAndSettings, TheMusicFadesOutAfterAWinUnlessItIsOff) {
  for (int musicOn : {1, 0}) {
    open(1, musicOn);
    // Past the start of the match, so that both swipes are taken; up then right wins this board.
    sim->wait(3.6);
    ASSERT_TRUE(sim->swipe(scenes::SimMove::Kind::Up));
    ASSERT_TRUE(sim->swipe(scenes::SimMove::Kind::Right));
    sim->wait(2.5);
    ASSERT_TRUE(gom().vinta());
    // Taken after the win and compared one second later. With the music off it is already -80, so
    // the last check below also says that `musicVol` stays at -80.
    const float before = mixer("Musica");
    sim->wait(1.0);
    if (musicOn) {
      EXPECT_LT(mixer("Musica"), before - 20.f) << "fading toward -80 dB";
    } else {
      EXPECT_EQ(mixer("Musica"), -80.f) << "off stays off";
      EXPECT_EQ(sound().musicVol, before) << "the fade does not run";
    }
  }
}

// The menu button is absent at 1.9 s and present at 2.1 s. Opening the menu takes effect within
// the click, while closing is given half a second before it is checked.
TEST_F(SoundAndSettings, TheSettingsMenuAppearsAfterTwoSecondsAndHidesThePowerUpButtons) {
  open(1);
  ASSERT_NE(menu().panelListPower, nullptr);
  // A reference is kept because the panel is about to be switched off, and its own flag is what
  // the test reads.
  engine::GameObject& powerUps = *menu().panelListPower;
  EXPECT_EQ(powerUps.name(), "PanelPowerUp");
  sim->wait(1.9);
  EXPECT_FALSE(shown("btnMenuSetting"));
  sim->wait(0.2);
  ASSERT_TRUE(shown("btnMenuSetting"));
  EXPECT_FALSE(shown("PanelMenuSetting")) << "closed until pressed";
  sim->world().find("btnMenuSetting")->getComponent<engine::ui::Button>()->click();
  EXPECT_TRUE(shown("PanelMenuSetting"));
  EXPECT_FALSE(powerUps.activeSelf());
  sim->world().find("btnMenuSetting")->getComponent<engine::ui::Button>()->click();
  sim->wait(0.5);
  EXPECT_FALSE(shown("PanelMenuSetting"));
  EXPECT_TRUE(powerUps.activeSelf());
}

// The life is taken when the match begins, 3 to 2, and must still be 2 at the end: leaving neither
// gives it back nor takes another. The half seconds between the steps let each panel open or close
// before the next press.
TEST_F(SoundAndSettings, ConfirmingTheExitFailsTheMatchAndKeepsTheLifeSpent) {
  open(1, 1, 1, 3);
  sim->wait(3.6);
  ASSERT_EQ(sim->world().settings().getInt("nVite"), 2);
  menu().openCloseMenuSetting();
  sim->wait(0.5);
  sim->world().find("btnExitGame")->getComponent<engine::ui::Button>()->click();
  sim->wait(0.5);
  EXPECT_TRUE(shown("PanelExitGame"));
  EXPECT_FALSE(shown("PanelMenuSetting")) << "the menu closes behind the question";
  sim->world().find("btnConfirmExitGame")->getComponent<engine::ui::Button>()->click();
  sim->wait(0.5);
  EXPECT_FALSE(shown("PanelExitGame"));
  EXPECT_TRUE(shown("LevelFailedPanel"));
  EXPECT_FALSE(sim->player()->gameObject().activeSelf()) << "the character leaves the board";
  EXPECT_EQ(sim->world().settings().getInt("nVite"), 2);
}

TEST_F(SoundAndSettings, TheCoinCounterShowsTheStoredCoinsAndSlidesInOnce) {
  open(1);
  // Stored after the scene has loaded, so the counter must read the setting when asked rather than
  // keep a value from its start.
  sim->world().settings().setInt("nCoins", 140);
  ASSERT_NE(gom().gestPanelShowCoins, nullptr);
  auto& counter = *gom().gestPanelShowCoins;
  EXPECT_EQ(counter.mostraGettoniDisponibili(), 140);
  EXPECT_EQ(sim->world().find("lblNCoins")->getComponent<engine::ui::Label>()->text, "140");
  // Lets the slide-in finish. Otherwise the check after the second call could not tell a new slide
  // from the first one still running.
  sim->wait(1.0);
  auto* anim = counter.anim;
  ASSERT_FALSE(anim->isPlaying());
  counter.mostraGettoniDisponibili();
  EXPECT_FALSE(anim->isPlaying()) << "already shown: no second show";
  // Closing plays the hiding clip first; the panel is inactive only once that has had its time,
  // hence the wait before the last check.
  counter.chiudiPanel();
  EXPECT_EQ(anim->currentClip(), "AnimPanelCoinsForPanelLoseHide");
  sim->wait(1.0);
  EXPECT_FALSE(shown("PanelShowCoins"));
}

}  // namespace
