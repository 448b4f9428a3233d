// The end of a match on the real play scene: lives, the stored progress, the attempts counter, the
// analytics event and the panels, after real swipes to the destination.

#include <gtest/gtest.h>

#include "actors/Player.h"
#include "actors/SmoothFollow.h"
#include "engine/Rendering.h"
#include "engine/Clock.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "progress/StaticValue.h"
#include "scenes/MatchSimulation.h"

using scenes::MatchSimulation;
using Kind = scenes::SimMove::Kind;

namespace {

// 2 x 2: up then right goes through tile 1 (cheapest, 6); right then up through tile 2 (8).
// Bonus 40: E = 8, T3 = 2, T2 = 1, so the cheap way keeps 3 stars and the dear one 1.
// Bonus 50: E = 9, T3 = 3, T2 = 1: the dear way keeps 2. Bonus 0: the dear way runs out.
struct EndOfMatch : ::testing::Test {
  // Null until play() runs, and replaced by each further play(), so the accessors below are valid
  // only after a play() and nothing taken from one match may be kept into the next.
  std::unique_ptr<MatchSimulation> sim;

  // Plays one whole match on the 2 x 2 board and returns once its end has been called. An ASSERT
  // that fails in here leaves only this helper, not the test that called it, which is why several
  // tests check partitaFinita() straight afterwards.
  void play(int level, int bonus, std::string progress, int lives, std::vector<Kind> moves, int attempts = 0) {
    scenes::SimOptions o;
    o.levelsText = levels::JSLevel(level, 4, "S-V-0,V-1,V-3,D-V-5", bonus, 0.f, "", "", "").toJson();
    sim = std::make_unique<MatchSimulation>(o);
    auto& store = sim->world().settings();
    // All three keys are written on every call and before load(), because the scene takes a life
    // as it starts: 3 stored lives read 2 during the match.
    store.setString("statusLVL", progress);
    store.setInt("nVite", lives);
    store.setInt("nTentativiLVL", attempts);
    std::string error;
    ASSERT_TRUE(sim->load(error)) << error;
    // Swipes count only once the match has started, so this wait has to outlast the start-up.
    sim->wait(3.6);
    for (Kind k : moves) ASSERT_TRUE(sim->swipe(k));
    sim->wait(4.0);  // the end is called 2 s after arriving, 3 s after a death
  }
  // Looked up anew on each call, so it follows both a new play() and a reload of the scene.
  match::GameOverManager& gom() { return *sim->gameManager()->getComponent<match::GameOverManager>(); }
  engine::SettingsStore& store() { return sim->world().settings(); }
  progress::StaticValue& sv() { return sim->world().globals<progress::StaticValue>(); }
  // The cast is to a reference, so a world with another kind of analytics throws std::bad_cast
  // instead of giving null.
  engine::MemoryAnalytics& analytics() { return dynamic_cast<engine::MemoryAnalytics&>(sim->world().analytics()); }
  // An object under an inactive parent counts as hidden, and so does a name that is not found.
  bool shown(const char* panel) {
    auto* o = sim->world().find(panel);
    return o && o->activeInHierarchy();
  }
};

const std::vector<Kind> kCheap{Kind::Up, Kind::Right};
const std::vector<Kind> kDear{Kind::Right, Kind::Up};

// Each case stores progress as one star count per level, each closed by a dash. Three stars on
// level 1 turn "2-1-" into "3-1-", and nuoveStelleOttenute then reads 3, the full grade and not
// the gain of 1. Only level 3, which has no entry yet in "3-1-", sends the event; "0-" already
// holds an entry for level 1.
TEST_F(EndOfMatch, WinsStoreTheImprovedProgressAndReportTheFirstCompletion) {
  struct Case {
    const char* name;
    int level, bonus;
    const char* before;
    std::vector<Kind> moves;
    int stars;
    const char* after;
    int newStars;
    bool event;
  } cases[] = {
      {"first win of level 1 from the default", 1, 50, "0-", kDear, 2, "2-", 2, false},
      {"first completion of level 3", 3, 40, "3-1-", kDear, 1, "3-1-1-", 1, true},
      {"a replay that does not improve", 1, 50, "2-1-", kDear, 2, "2-1-", 0, false},
      {"a replay that improves", 1, 40, "2-1-", kCheap, 3, "3-1-", 3, false},
  };
  for (const auto& c : cases) {
    // Starting from 4 attempts tells a counter that was reset (0) from one left alone (4).
    play(c.level, c.bonus, c.before, 3, c.moves, 4);
    ASSERT_TRUE(gom().partitaFinita()) << c.name;
    // Below three stars the board shows the cheapest path a moment before the panel comes.
    EXPECT_EQ(shown("WinPanel"), c.stars == 3) << c.name;
    sim->wait(match::GameOverManager::kAttesaPercorso);
    EXPECT_TRUE(gom().vinta()) << c.name;
    EXPECT_EQ(gom().stelle(), c.stars) << c.name;
    EXPECT_EQ(store().getString("statusLVL"), c.after) << c.name;
    EXPECT_EQ(sv().nuoveStelleOttenute, c.newStars) << c.name;
    EXPECT_EQ(analytics().events.size(), c.event ? 1u : 0u) << c.name;
    if (c.event) {
      const auto& e = analytics().events[0];
      EXPECT_EQ(e.name, "levelDone");
      // The order of the event's values matters: the level first, then the attempts. std::get
      // throws if a value is not stored as an int.
      EXPECT_EQ(std::get<int>(e.values.at(0).second), c.level);
      EXPECT_EQ(std::get<int>(e.values.at(1).second), 4) << "the attempts before this win";
      EXPECT_EQ(store().getInt("nTentativiLVL"), 0);
    } else {
      // A win alone does not clear the counter; here it stays unless the level was completed for
      // the first time.
      EXPECT_EQ(store().getInt("nTentativiLVL"), 4) << c.name;
    }
    EXPECT_EQ(store().getInt("nVite"), 3) << "the life spent at the start comes back";
    EXPECT_TRUE(shown("WinPanel")) << c.name;
    EXPECT_EQ(sim->world().find("lblNumlevel")->getComponent<engine::ui::Label>()->text, "LEVEL " + std::to_string(c.level));
    int white = 0;
    for (auto* star : gom().imgStar) white += star->color == engine::Color::white();
    EXPECT_EQ(white, c.stars) << c.name;
  }
}

// With bonus 40 the dear way spends all 8 energy and earns one star. It passes through tile 2, so
// green on tile 1 can come only from the cheapest path being shown.
TEST_F(EndOfMatch, GradesBelowThreeStarsShowTheCheapestPath) {
  play(2, 40, "3-", 5, kDear);
  EXPECT_EQ(gom().lblWinStatus->text, "GOOD");
  EXPECT_EQ(sim->gameManager()->piastrellaAt(1)->meshPiastrella->color, engine::Color::green()) << "the path, not the way walked";
  EXPECT_TRUE(gom().smoothFollow->gameOver) << "the camera goes up to show it";
  EXPECT_EQ(store().getInt("nVite"), 5) << "a full stock stays full after a win";

  play(2, 40, "3-", 5, kCheap);
  EXPECT_EQ(gom().lblWinStatus->text, "PERFECT!") << "three stars keep the scene's text";
  EXPECT_FALSE(gom().smoothFollow->gameOver);
}

// With bonus 0 there are 6 energy for a way that costs 8, so every case loses. Only level 3 after
// "3-1-" lies just past the stored entries and raises the counter from 2 to 3.
TEST_F(EndOfMatch, LossesCountAttemptsOnlyAtTheFrontier) {
  struct Case {
    int level;
    const char* progress;
    int attemptsAfter;
  } cases[] = {{3, "3-1-", 3}, {1, "3-1-", 2}, {1, "0-", 2}};
  for (const auto& c : cases) {
    play(c.level, 0, c.progress, 3, kDear, 2);
    ASSERT_TRUE(gom().partitaFinita());
    EXPECT_FALSE(gom().vinta());
    EXPECT_EQ(store().getInt("nTentativiLVL"), c.attemptsAfter) << c.level << " " << c.progress;
    EXPECT_EQ(store().getString("statusLVL"), c.progress);
    EXPECT_EQ(store().getInt("nVite"), 2) << "a lost match keeps its life";
  }
}

TEST_F(EndOfMatch, TheLoseChainLeadsToARetryOrBack) {
  // Two lives: one goes at the start of this match, the other pays for the retry.
  play(1, 0, "0-", 2, kDear);
  // The loss was called 3 s after the death; the lose panel follows 2 s after that.
  sim->wait(2.0);
  ASSERT_TRUE(shown("LosePanel"));
  EXPECT_TRUE(shown("imgBackground"));
  gom().OnClickBtnLosePanelClose(false);
  // This wait and the next add up to 1.1 s, one check on each side of the 1 s delay.
  sim->wait(0.5);
  EXPECT_FALSE(shown("LosePanel"));
  EXPECT_FALSE(shown("LevelFailedPanel")) << "1 s later";
  sim->wait(0.6);
  ASSERT_TRUE(shown("LevelFailedPanel"));
  EXPECT_TRUE(gom().mostraImgPanelHideLevel);

  // Retry with a life left: the play scene starts again and takes a new life.
  gom().OnClickBtnRetryLevelAfterFail();
  sim->wait(0.6);
  // The scene had this name before the retry too, so it is the cleared end flag and the second
  // life spent that prove the reload.
  EXPECT_EQ(sim->world().activeSceneName(), "p1");
  EXPECT_FALSE(gom().partitaFinita()) << "a fresh match";
  EXPECT_EQ(store().getInt("nVite"), 0);
}

TEST_F(EndOfMatch, RetryWithoutLivesAsksTheStartSceneForTheEndOfLivesPanel) {
  // The only life goes at the start, which leaves none for the retry.
  play(1, 0, "0-", 1, kDear);
  ASSERT_EQ(store().getInt("nVite"), 0);
  sim->wait(2.0);
  gom().OnClickBtnLosePanelClose(false);
  sim->wait(1.1);
  gom().OnClickBtnRetryLevelAfterFail();
  // Must be read before time moves on, since the start scene clears the flag when it opens. The
  // flag lives in the world's globals and so outlasts the change of scene.
  EXPECT_TRUE(sv().mostraPanelViteFinite);
  EXPECT_FALSE(gom().isInvoking("ricaricaLivello")) << "no retry without a life";
  EXPECT_EQ(store().getInt("nVite"), 0);
  sim->wait(1.1);
  // The start scene opens on the end-of-lives panel and takes the request.
  EXPECT_EQ(sim->world().activeSceneName(), "StartMenuScene");
  EXPECT_TRUE(shown("PanelEndLife"));
  EXPECT_FALSE(sv().mostraPanelViteFinite);
}

TEST_F(EndOfMatch, BoughtEnergyRevivesAndTheMatchGoesOn) {
  play(1, 0, "0-", 2, kDear);
  sim->wait(2.0);
  ASSERT_TRUE(shown("LosePanel"));
  // True stands for bought energy, false for closing without it.
  gom().OnClickBtnLosePanelClose(true);
  EXPECT_FALSE(shown("imgBackground"));
  EXPECT_FALSE(sim->player()->gameOver);
  // The shortfall of 2 is not carried over: 35, not 33.
  EXPECT_EQ(sim->player()->energia, 5 + 30) << "the last tile's weight and 30 more";
  // Twice the 1 s after which a plain close brings up the failed panel.
  sim->wait(2.0);
  EXPECT_FALSE(shown("LevelFailedPanel"));
}

TEST_F(EndOfMatch, ArrivingBelowZeroReportsTwiceYetCountsOneAttemptAndShowsOneLosePanel) {
  // The dear way lands on the destination with -2: the arrival asks for the end 2 s later, and the
  // death that follows as the display runs below 0 asks again 3 s after the death.
  play(3, 0, "3-1-", 3, kDear, 2);
  // Steps frame by frame for at most 5 s, because the moment of the second call depends on how
  // long the energy display takes to run down.
  for (int i = 0; i < 150 && sim->player()->chiamateGameOver() < 2; ++i) sim->wait(1.0 / 30.0);
  ASSERT_EQ(sim->player()->chiamateGameOver(), 2);
  EXPECT_FALSE(gom().vinta());
  EXPECT_EQ(store().getInt("nTentativiLVL"), 3) << "one failed attempt, not two";
  for (int i = 0; i < 150 && !shown("LosePanel"); ++i) sim->wait(1.0 / 30.0);
  ASSERT_TRUE(shown("LosePanel"));
  gom().OnClickBtnLosePanelClose(false);
  // Long enough for a second lose panel, due 2 s after the second call, to have appeared.
  sim->wait(4.0);
  EXPECT_FALSE(shown("LosePanel")) << "no second lose panel after the first was closed";
  EXPECT_TRUE(shown("LevelFailedPanel"));
  EXPECT_EQ(store().getInt("nTentativiLVL"), 3);
}

TEST_F(EndOfMatch, TheLevelFailedPanelsBackLeadsToTheStartSceneASecondLater) {
  play(1, 0, "0-", 2, kDear);
  // The lose panel is not up yet when play() returns, so press() itself has to let time run until
  // the button can be pressed.
  ASSERT_TRUE(sim->press("close"));
  ASSERT_TRUE(sim->press("back"));
  sim->wait(0.9);
  EXPECT_EQ(sim->world().activeSceneName(), "p1");
  EXPECT_FALSE(shown("LevelFailedPanel")) << "on its way out";
  sim->wait(0.2);
  EXPECT_EQ(sim->world().activeSceneName(), "StartMenuScene");
}

TEST_F(EndOfMatch, TheOverlayClearsAtTheStartAndCoversTheBoardAfterAWin) {
  play(1, 40, "0-", 3, kCheap);
  EXPECT_NEAR(gom().imgPanelHideLevel->color.a, 1.f, 0.01f) << "covering after the win";
  scenes::SimOptions o;
  o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 0, 0.f, "", "", "").toJson();
  // A separate simulation, since play() would run on to the end of the match and the overlay is
  // wanted 1 s after loading.
  MatchSimulation fresh(o);
  std::string error;
  ASSERT_TRUE(fresh.load(error));
  fresh.wait(1.0);
  EXPECT_LT(fresh.gameManager()->getComponent<match::GameOverManager>()->imgPanelHideLevel->color.a, 0.01f);
}

}  // namespace

namespace {

TEST(SimulatedPanels, PressesAfterTheEndGoThroughTheLoseChainAsAPlayerWould) {
  scenes::SimOptions o;
  o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 0, 0.f, "", "", "").toJson();
  std::string error;
  auto moves = scenes::parseMoves("right up", error);
  ASSERT_TRUE(moves) << error;
  o.moves = *moves;
  auto presses = scenes::parsePanelPresses("close retry", error);
  ASSERT_TRUE(presses) << error;
  o.then = *presses;
  MatchSimulation sim(o);
  // Stored before load(), which starts the match that takes the first life.
  sim.world().settings().setInt("nVite", 2);
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto report = sim.report();
  EXPECT_EQ(report["result"], "none") << "the retried match has not ended";
  std::vector<std::string> pressed;
  // Press events that carry a "shown" field are left out, so the list holds just the buttons in
  // the order pressed.
  for (const auto& e : report["events"])
    if (e["type"] == "press" && !e.contains("shown")) pressed.push_back(e["button"]);
  EXPECT_EQ(pressed, (std::vector<std::string>{"close", "retry"}));
  EXPECT_EQ(report["settings"]["nVite"], 0) << "two matches, two lives";
  EXPECT_FALSE(scenes::parsePanelPresses("close sideways", error));
}

}  // namespace

namespace {

TEST(SimulatedPanels, AUseTokenPressesThePowerUpsButtonAsAPlayerWould) {
  scenes::SimOptions o;
  // A 3 x 3 board with one enemy on tile 4, the middle one.
  o.levelsText = levels::JSLevel(1, 9, "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 0, 0.f, "B-4", "", "PK").toJson();
  std::string error;
  // The first wait lets the enemy drop and the match start before the button is used; the second
  // leaves time for the effect. No swipe is made.
  o.moves = *scenes::parseMoves("wait:4 use:PK wait:2", error);
  o.maxSeconds = 12.0;
  MatchSimulation sim(o);
  sim.world().settings().setInt("powKillEnemy", 1);
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto r = sim.report();
  ASSERT_EQ(r["enemies"].size(), 1u);
  // The dead enemy keeps its entry in the report, hence the size of 1 above.
  EXPECT_EQ(r["enemies"][0]["alive"], false);
  EXPECT_EQ(r["settings"]["powKillEnemy"], 0);
}

}  // namespace
