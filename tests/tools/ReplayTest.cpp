// A match recorded by passo-sim and played again by passo --replay (and passo-sim --replay): the
// same board tile by tile, the same enemies where they stand, the same energy; a replay whose
// input was changed says where it parts from what was recorded.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ToolTestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

class Replay : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tool_test::freshTestFolder(); }
  // Test programs are in <build>/tests, passo-sim in <build>/tools, passo in <build>/src.
  static fs::path program(const char* name) {
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    return std::string(name) == "passo" ? build / "src" / "passo" : build / "tools" / name;
  }
  ProgramRun run(const char* name, const std::string& args) {
    EXPECT_TRUE(fs::exists(program(name))) << program(name);
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    const int raw = std::system(("'" + program(name).string() + "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
    auto slurp = [](const std::string& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  }
  fs::path dir_;
};

// Every tile (weight, occupation, links, whether it is still there), every enemy and the energy.
void expectSameMatch(const ordered_json& recorded, const ordered_json& replayed) {
  ASSERT_FALSE(recorded["tiles"].empty());
  ASSERT_EQ(replayed["tiles"].size(), recorded["tiles"].size());
  for (std::size_t i = 0; i < recorded["tiles"].size(); ++i)
    EXPECT_EQ(replayed["tiles"][i], recorded["tiles"][i]) << "tile " << i;
  EXPECT_EQ(replayed["enemies"], recorded["enemies"]);
  EXPECT_EQ(replayed["energia"], recorded["energia"]);
  EXPECT_EQ(replayed["playerTile"], recorded["playerTile"]);
  EXPECT_EQ(replayed["result"], recorded["result"]);
  EXPECT_EQ(replayed["settings"], recorded["settings"]);
}

TEST_F(Replay, AMatchWithEnemiesRecordedBySimIsPlayedAgainByTheGame) {
  const std::string levels = (fs::path(PASSO_ASSETS_DIR) / "levels.txt").string();
  const std::string file = (dir_ / "match.replay").string();
  // Level 38: a bunny and Zoe, who change the weights as they walk; the kill power-up half-way.
  const ProgramRun recorded = run("passo-sim", "--levels '" + levels + "' --level 38 --seed 5 --record '" + file +
                                                   "' --moves 'up right up use:PK right up down'");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const ordered_json report = ordered_json::parse(recorded.out);
  ASSERT_EQ(report["enemies"].size(), 2u);

  const ProgramRun game = run("passo", "--replay '" + file + "'");
  EXPECT_EQ(game.status, 0) << game.err;
  EXPECT_NE(game.err.find("the replay reaches the recorded final state"), std::string::npos) << game.err;
  expectSameMatch(report, ordered_json::parse(game.out));

  const ProgramRun sim = run("passo-sim", "--replay '" + file + "'");
  EXPECT_EQ(sim.status, 0) << sim.err;
  expectSameMatch(report, ordered_json::parse(sim.out));
}

// From the start scene: the level selection, the start button and the tutorial's pages are
// presses the replay makes again at their frames.
TEST_F(Replay, ARunFromTheStartSceneIsPlayedAgainWithItsPresses) {
  const std::string levels = (fs::path(PASSO_ASSETS_DIR) / "levels.txt").string();
  const std::string file = (dir_ / "start.replay").string();
  const ProgramRun recorded = run("passo-sim", "--levels '" + levels + "' --level 1 --from-start --seed 2 --record '" +
                                                   file + "' --moves 'up up right right' --then continue");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const ordered_json report = ordered_json::parse(recorded.out);
  EXPECT_EQ(report["scene"], "StartMenuScene") << "the win's continue leads back to the start scene";

  const ProgramRun game = run("passo", "--replay '" + file + "'");
  EXPECT_EQ(game.status, 0) << game.err;
  const ordered_json replayed = ordered_json::parse(game.out);
  EXPECT_EQ(replayed["scene"], report["scene"]);
  EXPECT_EQ(replayed["settings"], report["settings"]) << "the progress and lives the match left";
  EXPECT_EQ(replayed["ui"], report["ui"]);
}

TEST_F(Replay, AReplayWhoseInputWasChangedSaysWhereItParts) {
  const std::string levels = (fs::path(PASSO_ASSETS_DIR) / "levels.txt").string();
  const std::string file = (dir_ / "match.replay").string();
  ASSERT_EQ(run("passo-sim", "--levels '" + levels + "' --level 38 --seed 5 --record '" + file + "' --moves 'up right up'")
                .status,
            0);
  std::ifstream in(file);
  ordered_json replay = ordered_json::parse(in);
  in.close();
  // The first swipe goes the other way: the finger's movement on every frame of it, turned round.
  bool turned = false;
  for (auto& frame : replay["frames"]) {
    if (!frame.contains("input") || !frame["input"].contains("touches")) continue;
    for (auto& t : frame["input"]["touches"]) {
      t[4] = -t[4].get<float>();
      t[5] = -t[5].get<float>();
    }
    if (frame["input"]["touches"][0][1] == 3) break;  // the finger was lifted: that swipe is over
    turned = true;
  }
  ASSERT_TRUE(turned);
  std::ofstream(file, std::ios::trunc) << replay.dump();

  const ProgramRun game = run("passo", "--replay '" + file + "'");
  EXPECT_EQ(game.status, 1);
  EXPECT_NE(game.err.find("the replay parts from the recorded final state at /"), std::string::npos) << game.err;
  EXPECT_EQ(run("passo", "--replay '" + (dir_ / "none.replay").string() + "'").status, 1);
}

}  // namespace
