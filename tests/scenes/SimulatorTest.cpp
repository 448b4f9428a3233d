// The headless simulator plays what it is told as a player would, and says when it cannot: a move
// waits until the character takes it, a move that can never be made is an error naming it, a
// power-up press waits for the match, and a retried match is reported from its own start.

#include <gtest/gtest.h>

#include <sstream>

#include "levels/JSLevel.h"
#include "progress/StatoSalvato.h"
#include "scenes/MatchSimulation.h"

namespace {

// Levels 1..4 on 2 x 2 boards; up then right is the cheap way (three stars with bonus 40).
std::string fourLevels() {
  std::string text;
  for (int i = 1; i <= 4; ++i)
    text += (i > 1 ? "\n" : "") + levels::JSLevel(i, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();
  return text;
}

scenes::SimOptions options(int level, const char* moves, const char* then = "") {
  scenes::SimOptions o;
  o.levelsText = fourLevels();
  o.level = level;
  std::string error;
  o.moves = *scenes::parseMoves(moves, error);
  o.then = *scenes::parsePanelPresses(then, error);
  return o;
}

int count(const nlohmann::ordered_json& events, const char* type) {
  int n = 0;
  for (const auto& e : events) n += e["type"] == type;
  return n;
}

TEST(Simulator, FromTheStartSceneEveryMoveWaitsForTheMatchToTakeIt) {
  struct Case {
    int level;
    float fps;
  } cases[] = {{2, 30.f}, {3, 30.f}, {4, 30.f}, {3, 5.f}, {1, 5.f}};
  for (const Case& c : cases) {
    scenes::SimOptions o = options(c.level, "up right");
    o.fromStart = true;
    o.fps = c.fps;
    scenes::MatchSimulation sim(o);
    progress::StatoSalvato(sim.world().settings()).setStatusLVL("3-3-3-");  // levels 1 to 3 won
    std::string error;
    ASSERT_TRUE(sim.load(error)) << error;
    ASSERT_TRUE(sim.run(error)) << error;
    const auto r = sim.report();
    EXPECT_EQ(r["level"], c.level);
    EXPECT_EQ(r["result"], "win") << "level " << c.level << " at " << c.fps << " fps";
    EXPECT_EQ(r["stars"], 3) << "level " << c.level << " at " << c.fps << " fps";
    int accepted = 0;
    for (const auto& e : r["events"]) accepted += e["type"] == "move" && e["accepted"] == true;
    EXPECT_EQ(accepted, 2) << "level " << c.level << " at " << c.fps << " fps";
  }
}

TEST(Simulator, AMoveThatCanNeverBeMadeIsAnErrorNamingIt) {
  // No life left: the start scene keeps the player and no match begins.
  scenes::SimOptions o = options(1, "wait:1 up right");
  o.fromStart = true;
  o.maxSeconds = 20.0;
  scenes::MatchSimulation sim(o);
  progress::StatoSalvato stato(sim.world().settings());
  sim.world().settings().setInt("primoAvvio", 1);
  stato.setVite(0);
  stato.setTimeUltimaVitaUsata(sim.world().clock().now());
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  EXPECT_FALSE(sim.run(error));
  EXPECT_EQ(error.rfind("move 2 \"up\": the match never began", 0), 0u) << error;

  // Moves past the end of a match are dropped, not errors.
  scenes::MatchSimulation done(options(1, "up right up up"));
  ASSERT_TRUE(done.load(error)) << error;
  ASSERT_TRUE(done.run(error)) << error;
  EXPECT_EQ(count(done.report()["events"], "dropped"), 2);
}

TEST(Simulator, ARetriedMatchIsReportedFromItsOwnStart) {
  // Right then up costs 8 with no spare energy: lost, then retried.
  scenes::SimOptions o = options(1, "right up", "close retry");
  o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 0, 0.f, "", "", "").toJson();
  scenes::MatchSimulation sim(o);
  sim.world().settings().setInt("nVite", 2);
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto events = sim.report()["events"];
  EXPECT_EQ(count(events, "gameOver"), 2) << "the lost match reports twice: arrival below 0, then its death";
  bool retried = false;
  for (const auto& e : events) {
    if (e["type"] == "press" && e["button"] == "retry") retried = true;
    if (!retried) continue;
    EXPECT_FALSE(e["type"] == "land" && e["tile"] == -1) << e.dump();
    EXPECT_FALSE(e["type"] == "gameOver") << "nothing ended after the retry: " << e.dump();
  }
  EXPECT_TRUE(retried);
}

TEST(Simulator, APowerUpPressedBeforeTheMatchBeginsWaitsAndActs) {
  scenes::SimOptions o = options(1, "use:PT up right");
  o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 40, 4.f, "", "", "PT").toJson();
  scenes::MatchSimulation sim(o);
  progress::StatoSalvato(sim.world().settings()).setPowerUp(progress::chiavi::powTimer, 2);
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto r = sim.report();
  bool used = false;
  for (const auto& e : r["events"])
    if (e["type"] == "use") {
      used = true;
      EXPECT_EQ(e["acted"], true) << e.dump();
      EXPECT_GE(e["t"].get<double>(), 3.5) << "not before the match begins";
    }
  EXPECT_TRUE(used);
  EXPECT_EQ(r["settings"][std::string(progress::chiavi::powTimer)], 1) << "one of the stock spent";
}

}  // namespace

namespace {

// The report written as it is worked out is the very text of the whole report: in the middle of a
// match on a board with enemies (tiles and widgets streamed), after its end, and back in the
// start scene, where the match is the one last seen.
TEST(Simulator, TheWrittenReportIsTheWholeReportsText) {
  const auto same = [](const scenes::MatchSimulation& sim, const char* when) {
    std::ostringstream written;
    sim.writeReport(written);
    const auto whole = sim.report();
    EXPECT_EQ(written.str(), whole.dump()) << when;
    return whole;
  };
  {
    scenes::SimOptions o;
    o.levelsText =
        levels::JSLevel(1, 9, "S-V-0,V-1,N-0,V-2,V-3,V-1,V-1,V-2,D-V-4", 40, 0.f, "B-4,Z-5", "", "").toJson();
    scenes::MatchSimulation sim(o);
    std::string error;
    ASSERT_TRUE(sim.load(error)) << error;
    sim.wait(4.0);
    const auto during = same(sim, "during a match with enemies");
    EXPECT_EQ(during["tiles"].size(), 9u);
    EXPECT_EQ(during["enemies"].size(), 2u);
    EXPECT_FALSE(during["ui"].empty());
  }
  scenes::MatchSimulation sim(options(1, "up right"));
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  same(sim, "after the end of the match");
  sim.world().loadScene(0);
  sim.wait(0.5);
  const auto after = same(sim, "back in the start scene");
  EXPECT_NE(after["scene"], "p1");
  EXPECT_EQ(after["tiles"].size(), 4u) << "the match last seen";
}

}  // namespace
