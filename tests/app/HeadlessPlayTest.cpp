// `passo --headless`: which save it plays on, and that it reaches the level it is asked for.

#include "app/HeadlessPlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "../support/TestFolder.h"
#include "app/CommandLine.h"
#include "services/SqliteSettings.h"

namespace {

namespace fs = std::filesystem;

// Two levels on the same 2 x 2 board, won with three stars by "up, right".
constexpr const char* kLevels =
    "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}\n"
    "{\"level\":2,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}\n";

class HeadlessPlayTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::freshTestFolder("app");
    // The player's real save, where the desktop game keeps it: a headless run must leave it alone.
    if (const char* v = std::getenv("PASSO_DATA_DIR")) savedDataDir_ = v;
    realSave_ = folder_ / "real-save";
    ::setenv("PASSO_DATA_DIR", realSave_.c_str(), 1);
    levelsFile_ = folder_ / "levels.txt";
    std::ofstream(levelsFile_) << kLevels;
  }
  void TearDown() override {
    if (savedDataDir_) ::setenv("PASSO_DATA_DIR", savedDataDir_->c_str(), 1);
    else ::unsetenv("PASSO_DATA_DIR");
  }

  // The options `passo ARGS` gives the headless run.
  static app::HeadlessOptions fromCommandLine(const std::vector<std::string>& args) {
    std::string error;
    const auto c = app::parseCommandLine(args, error);
    EXPECT_TRUE(c.has_value()) << error;
    app::HeadlessOptions h;
    if (!c) return h;
    EXPECT_EQ(c->mode, app::ProgramMode::Headless);
    h.levelsFile = c->levelsFile;
    h.level = c->desktop.level;
    h.seed = c->seed;
    h.dataDir = c->desktop.dataDir;
    h.online = c->desktop.online;
    return h;
  }

  static bool selected(const nlohmann::ordered_json& report, int level) {
    for (const auto& e : report["events"])
      if (e["type"] == "select" && e["level"] == level) return true;
    return false;
  }

  fs::path folder_;
  fs::path realSave_;
  fs::path levelsFile_;
  std::optional<std::string> savedDataDir_;
};

// The README's `passo --headless --level 2`, on the shipped levels and a fresh machine: the save
// is kept in memory, opened up to level 2, and level 2 is played to its end.
TEST_F(HeadlessPlayTest, ALaterLevelIsReachedAndPlayedOnASaveKeptInMemory) {
  const app::HeadlessRun run = app::playHeadless(fromCommandLine({"--headless", "--level", "2"}));
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(selected(run.report, 2)) << run.output;
  EXPECT_EQ(run.report["level"], 2);
  EXPECT_NE(run.report["result"], "none") << run.output;
  // Level 1 stands completed with one star, as the save was opened; level 2 follows it if won.
  const std::string progress = run.report["settings"].value("statusLVL", std::string());
  EXPECT_EQ(progress.rfind("1-", 0), 0u) << progress;
  EXPECT_NE(run.output.find("kept in memory"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(realSave_)) << "the headless run wrote into the player's save";
}

TEST_F(HeadlessPlayTest, TheLevelsFileIsPlayedAndEveryLevelOfItCanBeReached) {
  for (const int level : {1, 2}) {
    const app::HeadlessRun run = app::playHeadless(
        fromCommandLine({"--headless", "--levels", levelsFile_.string(), "--level", std::to_string(level)}));
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_TRUE(selected(run.report, level)) << run.output;
    EXPECT_EQ(run.report["result"], "win") << run.output;
    EXPECT_EQ(run.report["settings"]["statusLVL"], level == 1 ? "3-" : "1-3-");
    EXPECT_NE(run.output.find(levelsFile_.string()), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(realSave_));
}

// With a data folder the save there is played as it is: its settings and analytics land in that
// folder, and a level it has not opened yet is refused with the reason.
TEST_F(HeadlessPlayTest, ADataFolderIsTheSavePlayedAsItIs) {
  const fs::path save = folder_ / "save";
  auto play = [&](int level) {
    return app::playHeadless(fromCommandLine(
        {"--headless", "--levels", levelsFile_.string(), "--level", std::to_string(level), "--data-dir", save.string()}));
  };
  const app::HeadlessRun locked = play(2);
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.error.find("level 2 is not open yet on the save in " + save.string()), std::string::npos) << locked.error;
  EXPECT_NE(locked.error.find("stops at level 1"), std::string::npos) << locked.error;

  ASSERT_EQ(play(1).status, 0);
  const app::HeadlessRun second = play(2);
  ASSERT_EQ(second.status, 0) << second.error;
  EXPECT_EQ(second.report["result"], "win");
  EXPECT_NE(second.output.find((save / "settings.db").string()), std::string::npos) << second.output;

  EXPECT_EQ(services::SqliteSettings(save / "settings.db").getString("statusLVL", ""), "3-3-");
  std::ifstream analytics(save / "analytics.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(analytics, line)) << "no analytics in the data folder";
  EXPECT_NE(line.find("\"levelDone\""), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(realSave_));
}

// The game server as the window's game finds it; settings that cannot be used are said on the
// terminal and the level is played all the same, offline.
TEST_F(HeadlessPlayTest, TheRunSaysWhichGameServerItPlaysWith) {
  std::ofstream(folder_ / "broken.json") << "{\"baseUrl\": \"https://games.example.com/passo\"}";
  struct Case {
    std::vector<std::string> args;
    const char* says;
    const char* warns;
  };
  const std::vector<Case> cases{
      {{}, "game server: none (a save kept in memory plays offline unless --online names the settings)", ""},
      {{"--offline"}, "game server: none (--offline)", ""},
      {{"--online", (folder_ / "broken.json").string()}, "cannot be used)", "\"baseUrl\" does not end in \"/\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--headless", "--levels", levelsFile_.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const app::HeadlessRun run = app::playHeadless(fromCommandLine(args));
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.report["result"], "win");
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (*c.warns == '\0') {
      EXPECT_EQ(run.warning, "");
    } else {
      EXPECT_NE(run.warning.find(c.warns), std::string::npos) << run.warning;
    }
  }
}

// A levels file that holds no levels is said to be so, naming it, instead of a run on an empty text.
TEST_F(HeadlessPlayTest, ALevelsFileThatHoldsNoLevelsIsAClearError) {
  std::filesystem::create_directories(folder_ / "a folder");
  std::ofstream(folder_ / "empty.txt").flush();
  struct Case {
    std::string file;
    std::string says;
  } cases[] = {
      {(folder_ / "none.txt").string(), "the levels text " + (folder_ / "none.txt").string() + " does not exist"},
      {(folder_ / "a folder").string(), "the levels text " + (folder_ / "a folder").string() + " is a folder"},
      {"/dev/null", "the levels text /dev/null is not a regular file"},
      {(folder_ / "empty.txt").string(), "the levels text " + (folder_ / "empty.txt").string() + " is empty"},
  };
  for (const Case& c : cases) {
    const app::HeadlessRun run = app::playHeadless(fromCommandLine({"--headless", "--levels", c.file}));
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.error.find(c.says), std::string::npos) << run.error;
  }
}

}  // namespace
