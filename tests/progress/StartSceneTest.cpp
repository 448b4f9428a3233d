// The start scene headless: the first run, the lives and coins counters with the countdown, the
// panel for the end of lives, and what the start button does or refuses to do.

#include <gtest/gtest.h>

#include <string>

#include "StartSceneHarness.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "progress/StartManager.h"
#include "progress/StatoSalvato.h"

using starttest::StartHarness;
using namespace std::chrono_literals;

namespace {

// Turns a stored moment into text so that an absent one compares and prints as "nothing". Whole
// seconds are enough, because the stored form keeps no fractions.
std::string seconds(std::optional<engine::Clock::TimePoint> t) {
  if (!t) return "nothing";
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t->time_since_epoch()).count());
}

TEST(StartScene, TheFirstRunGrantsLivesAndPowerUpsOnceAndShowsThem) {
  StartHarness h;
  h.open();
  EXPECT_EQ(h.store().getInt("primoAvvio"), 1);
  EXPECT_EQ(h.store().getInt("nVite"), 5);
  const std::pair<const char*, int> stocks[] = {
      {"powTimer", 2}, {"powKillEnemy", 1}, {"powFreeze", 2}, {"powLuci", 1}, {"powPeso", 1}};
  // Reading with -1 as the default separates a key that is missing from a stock that is 0.
  for (const auto& [key, n] : stocks) EXPECT_EQ(h.store().getInt(key, -1), n) << key;
  EXPECT_FALSE(h.store().hasKey("nCoins")) << "coins start absent, at 0";
  EXPECT_FALSE(h.store().hasKey("statusLVL"));

  EXPECT_EQ(h.text("lblNLifeOnUI"), "5");
  EXPECT_EQ(h.text("lblNvite"), "5");
  EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), "FULL");
  EXPECT_EQ(h.text("lblNCoins"), "0");
  EXPECT_TRUE(h.shown("PanelSelectLevel"));
  EXPECT_FALSE(h.shown("PanelEndLife"));
  EXPECT_EQ(h.text("lblLevelSelect"), "1");
  EXPECT_EQ(h.world().time().targetFrameRate, 30);
  EXPECT_EQ(h.world().time().vSyncCount, 0);

  // A later start never grants again, even with every stock spent.
  for (const auto& [key, n] : stocks) h.store().setInt(key, 0);
  h.store().setInt("nVite", 2);
  h.store().setString("timeUltimaVitaUsata", "");  // unreadable: counts from now
  // Opening again on the same harness loads the scene anew over the same settings, which is what a
  // later start of the game amounts to.
  h.open();
  for (const auto& [key, n] : stocks) EXPECT_EQ(h.store().getInt(key, -1), 0) << key;
  EXPECT_EQ(h.store().getInt("nVite"), 2);
  EXPECT_EQ(h.text("lblNLifeOnUI"), "2");
}

TEST(StartScene, LivesAndCoinsAreBroughtUpToDateAndShown) {
  // A life takes 15 minutes. After 40 minutes two periods are complete: 1 + 2 = 3 lives, and the
  // 10 minutes left over are dropped, so the countdown shows 15:00 and not 05:00. With 3 lives the
  // same wait reaches the cap of 5. A moment 20 minutes ahead counts as 20 minutes waited, which
  // is one period: 4 + 1 = 5.
  struct Case {
    const char* name;
    int stock;
    std::chrono::seconds ago;  // negative: a moment in the future (the device clock was set back)
    int shown;
    const char* countdown;     // lblTimeToNextLifeOnUI
    const char* title;
    bool refill;
    const char* caption;
  } cases[] = {
      {"two periods waited, capped at 5", 3, 40min, 5, "FULL", "GET more lives", false, ""},
      {"two periods waited from 1: the wait starts again now", 1, 40min, 3, "15:00", "GET more lives", false,
       "Time to next life"},
      {"ten seconds to go", 2, 14min + 50s, 2, "00:10", "GET more lives", false, "Time to next life"},
      {"no lives", 0, 5min, 0, "10:00", "NO more lives", true, "Time to next life"},
      {"a moment in the future counts its distance", 4, -20min, 5, "FULL", "GET more lives", false, ""},
  };
  for (const auto& c : cases) {
    StartHarness h;
    // given() sets the first-run mark, so the grant cannot overwrite the stock of the row. The
    // clock moves by hand alone, so the second spent in open() does not shorten the countdown.
    h.given(c.stock, c.ago);
    h.store().setInt("nCoins", 135);
    h.open();
    EXPECT_EQ(h.store().getInt("nVite"), c.shown) << c.name;
    EXPECT_EQ(h.text("lblNLifeOnUI"), std::to_string(c.shown)) << c.name;
    EXPECT_EQ(h.text("lblNvite"), std::to_string(c.shown)) << c.name;
    EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), c.countdown) << c.name;
    // The two countdown labels differ at a full stock: the one in the panel is empty while the one
    // on the main screen says FULL.
    EXPECT_EQ(h.text("lblTimeToNextLife"), c.shown == 5 ? "" : c.countdown) << c.name;
    EXPECT_EQ(h.text("lblTitoloEndLife"), c.title) << c.name;
    // activeSelf reads the button's own flag, so the answer does not depend on whether the panel
    // around it is open.
    EXPECT_EQ(h.object("btnRefillLife")->activeSelf(), c.refill) << c.name;
    EXPECT_EQ(h.text("lblScrittaTimeToNextLife"), c.caption) << c.name;
    EXPECT_EQ(h.text("lblNCoins"), "135") << c.name;
  }
}

TEST(StartScene, TheCountdownRunsEveryFrameAndAddsTheLifeWhenItIsOver) {
  StartHarness h;
  h.given(2, 14min + 50s);
  // The wait runs frames but not the clock, so the countdown stays at 10 seconds until the test
  // advances it.
  h.open(0.1);
  EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), "00:10");
  h.clock->advance(4s);
  h.wait(0.1);
  EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), "00:06");
  EXPECT_EQ(h.text("lblTimeToNextLife"), "00:06");
  // The wait is now 14:50 + 4 s + 6 s = 15:00 exactly. A life is added once the period has been
  // exceeded, so it takes the further second below.
  h.clock->advance(6s);
  h.wait(0.1);
  EXPECT_EQ(h.store().getInt("nVite"), 2) << "exactly on time is not over yet";
  h.clock->advance(1s);
  h.wait(0.1);
  EXPECT_EQ(h.store().getInt("nVite"), 3);
  EXPECT_EQ(h.text("lblNLifeOnUI"), "3");
  EXPECT_EQ(seconds(progress::StatoSalvato(h.store()).timeUltimaVitaUsata()), seconds(h.clock->now()))
      << "the next life counts from now";
  // The second beyond the period is not credited to the next life: the stored moment becomes now
  // and the countdown restarts in full.
  EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), "15:00");

  // The last life fills the stock: the counter reads FULL and the countdown stops.
  h.store().setInt("nVite", 4);
  // The stock was changed behind the scene's back, so the scene is loaded again to start from 4
  // lives. The stored moment equals the clock's present time, which makes the next advance a wait
  // of 15:01.
  h.open(0.1);
  h.clock->advance(15min + 1s);
  h.wait(0.1);
  EXPECT_EQ(h.store().getInt("nVite"), 5);
  EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), "FULL");
  // Another whole period passes with a full stock, and the label must stay as it is instead of
  // starting a new countdown.
  h.clock->advance(15min);
  h.wait(0.1);
  EXPECT_EQ(h.text("lblTimeToNextLifeOnUI"), "FULL");
}

TEST(StartScene, ThePanelForTheEndOfLives) {
  // Back from a retry that found no lives: the panel is open instead of the level selection.
  {
    StartHarness h;
    h.given(0, 1min);
    // The flag lives in the world's globals and not in the settings. It has to be set before
    // open(), because the scene acts on it while starting.
    h.sv().mostraPanelViteFinite = true;
    h.open();
    EXPECT_TRUE(h.shown("PanelEndLife"));
    EXPECT_FALSE(h.shown("PanelSelectLevel"));
    EXPECT_FALSE(h.sv().mostraPanelViteFinite) << "the request is served once";
    EXPECT_EQ(h.text("lblTitoloEndLife"), "NO more lives");
    EXPECT_TRUE(h.shown("btnRefillLife"));
    EXPECT_EQ(h.text("lblTimeToNextLife"), "14:00");
    EXPECT_FALSE(h.reachable("btnGetMoreLifeOnUI")) << "it stays non-interactive while the panel is open";
    // click() is true when the named widget itself took the tap, so this also proves that nothing
    // lies over the close button.
    ASSERT_TRUE(h.click("btnCloseEndLife"));
    // Half a second lets the panels finish changing places; shown() requires a panel to be active
    // and to accept input.
    h.wait(0.5);
    EXPECT_FALSE(h.shown("PanelEndLife"));
    EXPECT_TRUE(h.shown("PanelSelectLevel"));
    EXPECT_TRUE(h.button("btnGetMoreLifeOnUI")->interactable);
  }
  // With lives, the get-more-lives button opens it over the level selection.
  {
    StartHarness h;
    // Two minutes are less than a period, so the stock stays at 3 and the panel must take its
    // wording for a player who still has lives.
    h.given(3, 2min);
    h.open();
    ASSERT_TRUE(h.click("btnGetMoreLifeOnUI"));
    h.wait(0.5);
    EXPECT_TRUE(h.shown("PanelEndLife"));
    EXPECT_FALSE(h.shown("PanelSelectLevel"));
    EXPECT_EQ(h.text("lblTitoloEndLife"), "GET more lives");
    EXPECT_FALSE(h.object("btnRefillLife")->activeSelf());
    EXPECT_FALSE(h.button("btnGetMoreLifeOnUI")->interactable);
  }
}

TEST(StartScene, TheStartButtonWithoutLivesOpensThePanelAndStays) {
  StartHarness h;
  // Three minutes bring no life back, so the stock is still 0 when the button is pressed.
  h.given(0, 3min);
  h.open();
  EXPECT_TRUE(h.shown("PanelSelectLevel")) << "no lives alone does not open the panel at start";
  ASSERT_TRUE(h.click("btnStartGame"));
  h.wait(0.5);
  EXPECT_TRUE(h.shown("PanelEndLife"));
  EXPECT_FALSE(h.shown("PanelSelectLevel"));
  EXPECT_EQ(h.text("lblTitoloEndLife"), "NO more lives");
  EXPECT_FALSE(h.button("btnGetMoreLifeOnUI")->interactable);
  // A started level would load after 1 s. Waiting 2.5 s in total shows that the press was refused
  // and not merely delayed.
  h.wait(2.0);
  EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene");
  EXPECT_FALSE(h.shown("imgPanelHideLevel"));
  EXPECT_FALSE(h.sv().livelloCaricato.has_value());
  EXPECT_EQ(h.store().getInt("nVite"), 0);
}

TEST(StartScene, PastTheLastLevelOnlyTheEndOfLevelsPanelOpens) {
  StartHarness h(starttest::levelsText(3));
  // Three records in the progress text put the frontier at level 4, one past the three levels the
  // text holds.
  h.given(4, 1min, "3-2-1-");
  h.open();
  ASSERT_EQ(h.text("lblLevelSelect"), "4");
  ASSERT_TRUE(h.click("btnStartGame"));
  h.wait(0.5);
  EXPECT_TRUE(h.shown("PanelEndLevel"));
  EXPECT_TRUE(h.shown("PanelSelectLevel")) << "the selection stays, under the panel";
  EXPECT_FALSE(h.shown("PanelEndLife"));
  // shown() and reachable() answer different questions: the selection is still active and takes
  // input, but a tap at the button's place would hit the panel on top.
  EXPECT_FALSE(h.reachable("btnStartGame")) << "covered by the panel";
  h.wait(1.5);
  EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene");
  EXPECT_FALSE(h.shown("imgPanelHideLevel"));
  EXPECT_EQ(h.store().getInt("nVite"), 4);

  ASSERT_TRUE(h.click("btnContinuaPanelEndLevel"));
  // The clip is checked right after the tap, while the panel is still closing; it becomes inactive
  // once the clip has had time to finish.
  EXPECT_EQ(h.object("PanelEndLevel")->getComponent<engine::ui::UiAnimation>()->currentClip(), "AnimTutorialHide");
  h.wait(0.6);
  // An inactive panel no longer catches taps, which is what lets the back button under it be
  // clicked on the next line.
  EXPECT_FALSE(h.object("PanelEndLevel")->activeSelf());
  EXPECT_TRUE(h.click("btnIndietro")) << "the selection takes input again";
}

TEST(StartScene, ALevelThatCannotBePlayedIsRefusedWithItsReasonOnScreen) {
  // Level 1 is the same playable record in each row, so the fault sits in level 2 and there is a
  // good level to page back to.
  const std::string good = starttest::smallLevel(1);
  struct Case {
    const char* name;
    // Two rows turn on number ranges. A cheapest way of 2,000,000,000 times 1.2 is 2,400,000,000,
    // above the 32-bit maximum of 2,147,483,647. A bonus of 1e40 is above the largest float, about
    // 3.4e38, so it reads as inf; it is written as raw JSON because the text must hold that
    // number.
    std::string text;
    const char* reason;  // empty: any reason, as long as one is given
  } cases[] = {
      {"too few codes", good + "\n" + levels::JSLevel(2, 9, "S-V-0,V-1,D-V-1", 0, 0.f, "", "", "").toJson(),
       "piastrelle has 3 codes for 9 tiles"},
      {"no start", good + "\n" + levels::JSLevel(2, 4, "V-1,V-1,V-3,D-V-5", 0, 0.f, "", "", "").toJson(),
       "no tile is the start"},
      // Levels that would be played as nonsense: a match that never ends, one that cannot be won,
      // one that starts with a wrapped energy or with less energy than the cheapest way costs.
      {"the start is the destination", good + "\n" + levels::JSLevel(2, 4, "D-S-V-0,V-1,V-1,V-1", 0, 0.f, "", "", "").toJson(),
       "tile 0 is both the start and a destination: the match would end as the character lands"},
      {"no way to the destination", good + "\n" + levels::JSLevel(2, 4, "S-V-0,N-0,N-0,D-V-5", 0, 0.f, "", "", "").toJson(),
       "the destination (tile 3) cannot be reached from the start (tile 0)"},
      {"a starting energy past 32 bits for some draws",
       good + "\n" + levels::JSLevel(2, 4, "S-V-0,N-0,R-1-2000000000,D-V-1", 20, 0.f, "", "", "").toJson(),
       "the starting energy does not fit a 32-bit integer: the cheapest way costs up to 2000000000 with every random "
       "tile at its heaviest, times 1.2 for bonusDifficolta 20"},
      {"an endless bonus",
       good + "\n{\"level\":2,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":1e40}",
       "bonusDifficolta is inf, not a finite number"},
      {"a negative bonus", good + "\n" + levels::JSLevel(2, 4, "S-V-0,V-1,V-1,D-V-5", -10, 0.f, "", "", "").toJson(),
       "bonusDifficolta is -10, below 0: the starting energy would not pay for the cheapest way itself"},
      {"not a record", good + "\n{\"level\":2,\"dimensione\":", ""},
      {"a final line feed counts an empty level", good + "\n", ""},
  };
  for (const auto& c : cases) {
    StartHarness h(c.text);
    // One record in the progress selects level 2, the faulty one. The stock is full, so a refusal
    // cannot be due to a lack of lives.
    h.given(5, std::nullopt, "3-");
    h.open();
    ASSERT_EQ(h.text("lblLevelSelect"), "2") << c.name;
    ASSERT_TRUE(h.click("btnStartGame")) << c.name;
    const std::string message = h.text("lblMessaggioLivello");
    const std::string prefix = "Level 2 cannot be played: ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix) << c.name;
    // An empty reason marks rows whose exact wording is not fixed by this test; the length check
    // below still asks for more than three characters after the prefix.
    if (*c.reason) {
      EXPECT_EQ(message.substr(prefix.size()), c.reason) << c.name;
    }
    EXPECT_GT(message.size(), prefix.size() + 3) << c.name << ": " << message;
    // Two seconds are past the 1 s after which a level would load, so the checks below see the
    // final state: same scene, message still up, no record handed over and no life taken.
    h.wait(2.0);
    EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene") << c.name;
    EXPECT_TRUE(h.shown("PanelSelectLevel")) << c.name;
    EXPECT_TRUE(h.shown("lblMessaggioLivello")) << c.name;
    EXPECT_FALSE(h.shown("imgPanelHideLevel")) << c.name;
    EXPECT_FALSE(h.shown("PanelEndLevel")) << c.name;
    EXPECT_FALSE(h.sv().livelloCaricato.has_value()) << c.name;
    EXPECT_EQ(h.store().getInt("nVite"), 5) << c.name;

    // Paging back to a good level and starting it clears the message and plays.
    ASSERT_TRUE(h.click("btnIndietro")) << c.name;
    // The message must be gone straight after the press, with no frame waited, so an old refusal
    // does not stay on screen over a level that is starting.
    ASSERT_TRUE(h.click("btnStartGame")) << c.name;
    EXPECT_EQ(h.text("lblMessaggioLivello"), "") << c.name;
  }
}

// The button judges the level once; a second later the load takes that record as it is, unless the
// levels text has changed under it since, and then the new line is judged again.
TEST(StartScene, ALevelThatChangedSinceThePressIsJudgedAgainAtTheLoad) {
  const std::string good = starttest::levelsText(2);
  struct Case {
    const char* name;
    std::string later;  // the levels text when the level loads
    bool plays;
  } cases[] = {
      {"unchanged", good, true},
      {"changed but still playable",
       starttest::smallLevel(1) + "\n" + levels::JSLevel(2, 4, "S-V-0,V-2,V-3,D-V-5", 0, 0.f, "", "", "").toJson(), true},
      {"changed into a level that never ends",
       starttest::smallLevel(1) + "\n" + levels::JSLevel(2, 4, "D-S-V-0,V-1,V-1,V-1", 0, 0.f, "", "", "").toJson(), false},
  };
  for (const auto& c : cases) {
    StartHarness h(good);
    h.given(5, std::nullopt, "3-");
    h.open();
    ASSERT_EQ(h.text("lblLevelSelect"), "2") << c.name;
    ASSERT_TRUE(h.click("btnStartGame")) << c.name;
    ASSERT_EQ(h.text("lblMessaggioLivello"), "") << c.name;
    // The text is replaced on the live component after the press was accepted and before the load,
    // which comes a second later. This is the window the test is about.
    h.world().findComponent<progress::StartManager>()->txtLivelli = c.later;
    h.wait(1.1);
    if (c.plays) {
      EXPECT_EQ(h.world().activeSceneName(), "p1") << c.name;
      ASSERT_TRUE(h.sv().livelloCaricato.has_value()) << c.name;
      // The expected record is read from the later text. In the second row the weight of tile 1
      // changes from 1 to 2, so a record kept from the press would not match.
      EXPECT_EQ(h.sv().livelloCaricato->toJson(), levels::JSLevelFileReader().caricaFile(c.later, 2)->toJson()) << c.name;
      continue;
    }
    // A refusal at load time must end like one at the press: back in the menu with the reason on
    // screen, no record handed over and the five lives untouched.
    EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene") << c.name;
    EXPECT_EQ(h.text("lblMessaggioLivello"),
              "Level 2 cannot be played: tile 0 is both the start and a destination: the match would end as the "
              "character lands")
        << c.name;
    EXPECT_FALSE(h.sv().livelloCaricato.has_value()) << c.name;
    EXPECT_EQ(h.store().getInt("nVite"), 5) << c.name;
  }
}

TEST(StartScene, StartingLevelOnePassesThroughTheTutorial) {
  StartHarness h;
  h.given(5);
  h.open();
  ASSERT_TRUE(h.click("btnStartGame"));
  EXPECT_TRUE(h.object("imgPanelHideLevel")->activeSelf());
  // The alpha just after the press is the starting point; five steps of 0.1 s must each raise it,
  // so an overlay that jumps straight to opaque would fail.
  float alpha = h.object("imgPanelHideLevel")->getComponent<engine::ui::Image>()->color.a;
  for (int i = 0; i < 5; ++i) {
    h.wait(0.1);
    const float a = h.object("imgPanelHideLevel")->getComponent<engine::ui::Image>()->color.a;
    EXPECT_GT(a, alpha) << "the overlay fades in";
    alpha = a;
  }
  // The five steps above took 0.5 s, so this makes 0.9 s since the press, just short of the 1 s
  // mark. The 0.1 s wait further down crosses it.
  h.wait(0.4);
  EXPECT_FALSE(h.shown("PanelTutorial1")) << "not before 1 s";
  EXPECT_FALSE(h.reachable("btnStartGame")) << "the selection has gone";
  h.wait(0.1);
  ASSERT_TRUE(h.shown("PanelTutorial1"));
  EXPECT_FALSE(h.shown("PanelTutorial2"));
  ASSERT_TRUE(h.sv().livelloCaricato.has_value());
  // The record is already in the shared statics while the tutorial is on screen, although the
  // scene has not changed yet.
  EXPECT_EQ(h.sv().livelloCaricato->toJson(), starttest::smallLevel(1));
  EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene");
  EXPECT_EQ(h.store().getInt("nVite"), 5) << "the life is spent by the match, not by the menu";
  EXPECT_GT(h.object("imgPanelHideLevel")->getComponent<engine::ui::Image>()->color.a, 0.95f);

  // The first three pages each hand over to the next one. The fourth has no successor and loads
  // the play scene, so it is handled after the loop.
  for (int page = 1; page <= 3; ++page) {
    const std::string name = "PanelTutorial" + std::to_string(page);
    ASSERT_TRUE(h.click("btnContinueTutorial" + std::to_string(page))) << page;
    h.wait(0.4);
    EXPECT_FALSE(h.shown(name)) << page;
    EXPECT_TRUE(h.shown("PanelTutorial" + std::to_string(page + 1))) << page;
  }
  ASSERT_TRUE(h.click("btnContinueTutorial4"));
  // The load comes 0.5 s after the last page is dismissed: at 0.4 s the menu must still be active,
  // and at 0.6 s the play scene must be.
  h.wait(0.4);
  EXPECT_FALSE(h.shown("PanelTutorial4"));
  EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene") << "not before 0.5 s";
  h.wait(0.2);
  ASSERT_EQ(h.world().activeSceneName(), "p1");
  // The life is taken as the match begins, so a few frames of the new scene must run before the
  // stock reads 4.
  h.wait(0.1);
  EXPECT_EQ(h.store().getInt("nVite"), 4) << "the match took its life";
}

TEST(StartScene, StartingAnotherLevelLoadsThePlaySceneWithItsRecord) {
  StartHarness h(starttest::levelsText(3));
  // Two records make level 3 the selected one. Paging back once picks level 2, which has been won
  // before, so this also covers replaying a level.
  h.given(2, 1min, "3-1-");
  h.open();
  ASSERT_EQ(h.text("lblLevelSelect"), "3");
  ASSERT_TRUE(h.click("btnIndietro"));
  ASSERT_TRUE(h.click("btnStartGame"));
  // The two waits bracket the delay: still in the menu at 0.9 s, in the play scene at 1.0 s. No
  // tutorial comes between, unlike with level 1.
  h.wait(0.9);
  EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene");
  h.wait(0.1);
  ASSERT_EQ(h.world().activeSceneName(), "p1");
  ASSERT_TRUE(h.sv().livelloCaricato.has_value());
  EXPECT_EQ(h.sv().livelloCaricato->toJson(), starttest::smallLevel(2));
  EXPECT_EQ(h.sv().numLVLattuale, 2);
  h.wait(0.1);
  ASSERT_TRUE(h.sim->gameManager());
  // rifiutato holds the reason when the match turns a level down, so an empty text means the
  // record was accepted and built. The stock of 2 then drops to 1.
  EXPECT_EQ(h.sim->gameManager()->rifiutato, "");
  EXPECT_EQ(h.store().getInt("nVite"), 1);
}

// The game's own levels: every one can be started and built, level 1 leads to the tutorial, and
// the level after the last one is the end of the levels.
TEST(StartScene, TheGamesLevelsTextLoadsFromTheResources) {
  {
    // This constructor gives the game no levels text of its own, so the scene has to load the one
    // in the resources.
    StartHarness h(StartHarness::FromResources{});
    h.given(5);
    h.open();
    ASSERT_TRUE(h.click("btnStartGame"));
    h.wait(1.1);
    EXPECT_TRUE(h.shown("PanelTutorial1"));
    ASSERT_TRUE(h.sv().livelloCaricato.has_value());
    EXPECT_EQ(h.sv().livelloCaricato->level, 1);
    EXPECT_EQ(h.sv().livelloCaricato->nemici, "") << "the tutorial level has no enemies";
    EXPECT_EQ(h.sv().livelloCaricato->timeToMove, 0.f) << "nor a move timer";
  }
  const auto text = engine::Resources().loadText("levels");
  ASSERT_TRUE(text);
  const int count = levels::JSLevelFileReader().getNumLivelli(*text);
  std::string progress;
  // The progress grows by one record a turn, so it holds level - 1 records and selects that level.
  // With 3 levels, for instance, the loop runs for 2, 3 and 4, and the last turn lands past the
  // end.
  for (int level = 2; level <= count + 1; ++level) {
    progress += "3-";
    // A fresh harness for each level keeps lives, statics and the active scene of one match from
    // leaking into the next.
    StartHarness h(StartHarness::FromResources{});
    h.given(5, std::nullopt, progress);
    h.open();
    ASSERT_EQ(h.text("lblLevelSelect"), std::to_string(level));
    ASSERT_TRUE(h.click("btnStartGame")) << level;
    // The load takes 1 s; the extra 0.2 s gives the match time to start, so rifiutato can be read
    // below.
    h.wait(1.2);
    if (level == count + 1) {
      EXPECT_TRUE(h.shown("PanelEndLevel")) << "past the last of the " << count << " levels";
      EXPECT_EQ(h.world().activeSceneName(), "StartMenuScene");
      break;
    }
    ASSERT_EQ(h.world().activeSceneName(), "p1") << level;
    ASSERT_TRUE(h.sim->gameManager());
    EXPECT_EQ(h.sim->gameManager()->rifiutato, "") << level;
    // Confirms that the record handed over is the one of the selected level and not a neighbour,
    // which an index off by one would give.
    EXPECT_EQ(h.sv().livelloCaricato->level, level);
  }
}

}  // namespace
