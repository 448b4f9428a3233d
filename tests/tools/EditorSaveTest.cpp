// The editor's Save as passo-sim plays it on a real levels file: a record goes in only when the
// whole file then passes the level check, the old file is kept beside it, and the file keeps
// ending without a line feed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "ToolTestSupport.h"
#include "lib/EditorFile.h"
#include "lib/LevelCheck.h"
#include "levels/JSLevel.h"
#include "levels/JSLevelFileReader.h"

namespace {

namespace fs = std::filesystem;

// Plays editor moves in passo-sim, run as a separate process on a levels file in a test folder,
// then compares the JSON report it prints with the file left on disk. SetUp writes the same two
// levels before each test, so a change to the old text shows. Most runs build the board of
// kBuild3x3, add what the case needs and save with a press of btnSalva. Two tests call
// levelstool::replaceWithBackup directly instead, to check the swap of files and its failure.
std::string slurp(const fs::path& p) {
  // Binary, so that a line feed at the end, or its absence, is compared as it stands. A file that
  // cannot be opened reads as an empty text.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kTwoLevels = levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson() + "\n" +
                               levels::JSLevel(2, 4, "S-V-0,V-2,V-2,D-V-1", 30, 0.f, "", "", "").toJson();

// A 3x3 board made with the pointer and the tool buttons: start in a corner, destination in the
// opposite one, a hole in the middle, a heavy tile and a forced arrow on the way.
const std::string kBuild3x3 =
    "tile:0 press:btnSetStart press:btnDeselect "
    "tile:8 press:btnSetDest press:btnDeselect "
    "tile:4 press:btnSetNulla press:btnDeselect "
    "tile:1 tile:2 type:lblSetValore=2 press:btnSetValue press:btnDeselect "
    "tile:5 press:btnSoloDx press:btnDeselect "
    "type:lblSetBonusDiff=25 ";

class EditorSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tool_test::freshTestFolder();
    file_ = dir_ / "levels.txt";
    std::ofstream(file_, std::ios::binary) << kTwoLevels;
  }
  // Returns the report, or a null JSON value when nothing was printed. A wrong exit status fails
  // the test but does not stop it, so the caller still gets the report.
  nlohmann::json run(const std::string& moves, int tiles = 9, int expectedStatus = 0) {
    // Found from the test's own executable, whatever the working folder: a test at build/x/test
    // runs build/tools/passo-sim.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "passo-sim";
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    // Single quotes keep the moves, which contain spaces, one argument of the shell; neither they
    // nor the paths may contain a single quote.
    const int raw = std::system(("'" + program.string() + "' --scene 2 --levels '" + file_.string() + "' --tiles " +
                                 std::to_string(tiles) + " --moves '" + moves + "' >'" + out + "' 2>'" + err + "'")
                                    .c_str());
    // std::system returns a wait status, not the exit code. A run that did not exit normally
    // counts as -1, which no test expects.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, expectedStatus) << slurp(err);
    const std::string text = slurp(out);
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }
  fs::path dir_, file_;
};

TEST_F(EditorSave, AppendsAThreeByThreeLevelThatPassesTheCheck) {
  const auto r = run(kBuild3x3 + "press:btnSalva");
  // Searching back from position 0 can match only at the very start, so 0 means that the status
  // begins with this text; more may follow it.
  EXPECT_EQ(r["panel"]["status"].get<std::string>().rfind("SAVED AS LEVEL 3 OF levels.txt", 0), 0u) << r["panel"];
  EXPECT_EQ(r["output"], levels::JSLevelFileReader().leggi(slurp(file_), 3).level->toJson()) << "the output keeps the record";
  const std::string now = slurp(file_);
  EXPECT_EQ(now.rfind(kTwoLevels + "\n", 0), 0u) << "the old levels stay as they were";
  EXPECT_NE(now.back(), '\n') << "no line feed after the last level";
  // The suffix is added to a temporary copy of the path, so file_ itself keeps naming levels.txt.
  EXPECT_EQ(slurp(fs::path(file_) += ".bak"), kTwoLevels);
  EXPECT_TRUE(levelstool::checkText(now).empty());
  const auto third = levels::JSLevelFileReader().caricaFile(now, 3);
  ASSERT_TRUE(third);
  // Tile by tile: 0 is the start, 1 and 2 have the typed value 2, 4 is the hole, 5 the forced
  // arrow and 8 the destination. Tiles 3, 6 and 7 were not touched and show the default R-1-10,
  // which 5 and 8 keep behind their own prefixes.
  EXPECT_EQ(third->piastrelle, "S-V-0,V-2,V-2,R-1-10,N-0,F-DX-R-1-10,R-1-10,R-1-10,D-R-1-10");
  EXPECT_EQ(third->dimensione, 9);
  EXPECT_EQ(third->bonusDifficolta, 25.f);
  EXPECT_EQ(r["panel"]["levels"], "/3") << "the count follows the file";
}

TEST_F(EditorSave, StartsANewFileWithLevelOne) {
  fs::remove(file_);
  const auto r = run(kBuild3x3 + "press:btnSalva");
  EXPECT_EQ(r["panel"]["levels"], "/1");
  EXPECT_EQ(r["panel"]["lblLivello"], "1") << "an empty file holds no level: the first is 1";
  const std::string now = slurp(file_);
  EXPECT_EQ(now, r["output"].get<std::string>());
  EXPECT_TRUE(levelstool::checkText(now).empty());
  EXPECT_FALSE(fs::exists(fs::path(file_) += ".bak")) << "there was nothing to keep";
}

TEST_F(EditorSave, ReplacesTheLevelOfItsNumber) {
  // The typed number aims the save at an existing record; without it the same moves append level
  // 3, as in the first test.
  run(kBuild3x3 + "type:lblLivello=1 press:btnSalva");
  const std::string now = slurp(file_);
  ASSERT_EQ(levels::JSLevelFileReader().getNumLivelli(now), 2);
  EXPECT_EQ(levels::JSLevelFileReader().caricaFile(now, 1)->dimensione, 9);
  EXPECT_EQ(levels::JSLevelFileReader().caricaFile(now, 2)->piastrelle, "S-V-0,V-2,V-2,D-V-1");
}

TEST_F(EditorSave, RefusesWhatTheCheckRefusesAndLeavesTheFileAlone) {
  struct Case {
    const char* what;
    std::string moves;
    const char* said;
  };
  // With two levels in the file a save may replace 1 or 2 or append 3, while 5 would leave a gap.
  // The last case builds no board, so it has no destination.
  const Case cases[] = {
      // The arrow on the start points off the board: the destination cannot be reached.
      {"unreachable", kBuild3x3 + "tile:0 press:btnSoloGiu press:btnDeselect", "cannot be reached"},
      {"a gap in the numbers", kBuild3x3 + "type:lblLivello=5", "would not follow the 2 levels"},
      {"a code that does not read", kBuild3x3 + "tile:6 type:lblSet=V-x press:btnSet", "not a decimal integer"},
      {"the print refuses first", "type:lblSetBonusDiff=25", "DESTINAZIONE MANCANTE"},
  };
  for (const Case& c : cases) {
    const auto r = run(c.moves + " press:btnSalva");
    const std::string out = r["panel"]["status"];
    EXPECT_NE(out.find(c.said), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(out.rfind("NOT SAVED: ", 0), 0u) << c.what;
    // The cases share one file, so a record saved by mistake would also upset the cases after it.
    EXPECT_EQ(slurp(file_), kTwoLevels) << c.what;
    EXPECT_FALSE(fs::exists(fs::path(file_) += ".bak")) << c.what;
  }
}

TEST_F(EditorSave, AFileThatCannotBeWrittenIsReportedAndStaysWhole) {
  // The new text cannot be written where it would go before the swap (a folder stands there).
  fs::create_directories(fs::path(file_) += ".new");
  // A file inside keeps the folder in the way: a folder that is not empty is not removed or
  // replaced by a plain remove or rename.
  std::ofstream(fs::path(file_) += ".new/inside") << "x";
  const std::string why = levelstool::replaceWithBackup(file_, "x");
  EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
  EXPECT_EQ(slurp(file_), kTwoLevels);
}

TEST_F(EditorSave, TheReplacementKeepsTheOldTextAsBackup) {
  // An empty result means success; otherwise it is the reason, as the test above reads it.
  EXPECT_EQ(levelstool::replaceWithBackup(file_, "new text"), "");
  EXPECT_EQ(slurp(file_), "new text");
  EXPECT_EQ(slurp(fs::path(file_) += ".bak"), kTwoLevels);
  EXPECT_FALSE(fs::exists(fs::path(file_) += ".new"));
}

TEST_F(EditorSave, ATokenTheEditorCannotPlayFailsTheRunAfterTheReport) {
  // The nine tiles are numbered 0 to 8, so 99 names none. The report is still printed with status
  // 1, and tile 0 stays selected by the move before.
  const auto r = run("tile:0 tile:99", 9, 1);
  EXPECT_EQ(r["scene"], "p1Editor");
  EXPECT_EQ(r["tiles"][0]["selected"], true);
  const auto swipe = run("up", 9, 1);
  EXPECT_EQ(swipe["scene"], "p1Editor");
}

}  // namespace
