// passo-sim as a shell runs it: numbers it cannot use are refused with a usage line and status 2,
// and a move that can never be made fails the run after printing what happened.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include "ToolTestSupport.h"
#include "levels/JSLevel.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

class SimProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tool_test::freshTestFolder();
    levels_ = (dir_ / "levels.txt").string();
    std::ofstream(levels_) << levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();
  }
  ProgramRun run(const std::string& args) {
    // Test programs are in <build>/tests, the tools in <build>/tools.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "passo-sim";
    EXPECT_TRUE(fs::exists(program)) << program;
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    const int raw = std::system(("'" + program.string() + "' --levels '" + levels_ + "' " + args + " >'" + out +
                                 "' 2>'" + err + "'").c_str());
    auto slurp = [](const std::string& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  }
  fs::path dir_;
  std::string levels_;
};

TEST_F(SimProgram, RefusesNumbersItCannotUse) {
  for (const char* args : {"--level 3000000000", "--level 0", "--level -1", "--level 1.5", "--level abc",
                           "--level 1 --seed 18446744073709551616", "--level 1 --seed -3", "--level 1 --seed 1e3",
                           "--level 1 --max-seconds inf", "--level 1 --max-seconds nan", "--level 1 --max-seconds 1e999",
                           "--level 1 --fps inf"}) {
    const ProgramRun r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("usage: passo-sim"), std::string::npos) << args << ": " << r.err;
  }
  EXPECT_NE(run("--level 3000000000").err.find("--level needs a level number from 1"), std::string::npos);
  EXPECT_EQ(run("--level 1 --seed 18446744073709551615 --moves up").status, 0);
}

TEST_F(SimProgram, AMoveThatCanNeverBeMadeFailsTheRunAfterTheReport) {
  // No life left: the start scene keeps the player.
  const ProgramRun r = run("--level 1 --from-start --set primoAvvio=1 --set nVite=0 --clock '2026-12-25 10:00:00' "
                    "--set 'timeUltimaVitaUsata=2026-12-25 10:00:00 +0000' --max-seconds 30 --moves 'up right'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\"scene\":\"StartMenuScene\""), std::string::npos) << "the report still comes";
  EXPECT_NE(r.err.find("move 1 \"up\": the match never began"), std::string::npos) << r.err;
  // The start scene takes 10 s to give up on the start button: a shorter limit runs out first.
  const ProgramRun early = run("--level 1 --from-start --set primoAvvio=1 --set nVite=0 --clock '2026-12-25 10:00:00' "
                               "--set 'timeUltimaVitaUsata=2026-12-25 10:00:00 +0000' --max-seconds 5 --moves 'up right'");
  EXPECT_EQ(early.status, 1);
  EXPECT_NE(early.err.find("move 1 \"up\": the time limit of 5 s ran out first"), std::string::npos) << early.err;
}

// A stored text that is not UTF-8, given with --set or found in a settings file, is reported with
// replacement characters (U+FFFD), as the rest of the report is written, and the run ends well.
TEST_F(SimProgram, AStoredTextThatIsNotUtf8IsReportedWithReplacementCharacters) {
  const ProgramRun set = run("--level 1 --moves up --set \"idFacebook=$(printf 'ab\\377cd')\"");
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_NE(set.out.find("\"idFacebook\":\"ab\xef\xbf\xbd" "cd\""), std::string::npos) << set.out;

  // The same text, now in the data folder's file, read by a second run.
  const std::string data = (dir_ / "data").string();
  ASSERT_EQ(run("--level 1 --moves up --data-dir '" + data + "' --set \"idFacebook=$(printf '\\303(')\"").status, 0);
  const ProgramRun stored = run("--level 1 --moves up --data-dir '" + data + "'");
  EXPECT_EQ(stored.status, 0) << stored.err;
  EXPECT_NE(stored.out.find("\"idFacebook\":\"\xef\xbf\xbd(\""), std::string::npos) << stored.out;
}

// A data folder whose settings cannot be stored is said on the terminal, naming the file, while
// the run plays on with its settings in memory.
TEST_F(SimProgram, ADataFolderThatCannotBeUsedIsSaid) {
  std::ofstream(dir_ / "blocker") << "a file where the folder should be";
  const ProgramRun r = run("--level 1 --moves up --data-dir '" + (dir_ / "blocker").string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("passo-sim: Settings file \"" + (dir_ / "blocker" / "settings.db").string() + "\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err;
}

}  // namespace
