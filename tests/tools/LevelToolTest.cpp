/*
 * Runs the level tool's count, show, solve and check commands and compares exit status, standard
 * output and standard error exactly. Most tests hand an argument list to tool_test::run and read
 * back its status, out and err; the last one starts the built program through a shell instead.
 * Level texts are put together with record, written into a folder made fresh for each test, and
 * named to the tool by path. The solve helper leaves its run in last_, so status and error text
 * have to be checked before the next solve.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "ToolTestSupport.h"
#include "engine/Random.h"

using nlohmann::ordered_json;
using tool_test::record;
using tool_test::run;
using tool_test::writeFile;

namespace {

class LevelTool : public testing::Test {
 protected:
  void SetUp() override { dir_ = tool_test::freshTestFolder(); }
  // Calls without a name all use levels.txt, so the loops below depend on each text replacing the
  // one before it, and a path is only good for the text written last.
  std::string file(std::string_view text, const std::string& name = "levels.txt") {
    return writeFile(dir_, name, text);
  }
  // Runs solve and reads its one line of JSON.
  ordered_json solve(const std::string& path, const std::string& n, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"solve", path, n};
    args.insert(args.end(), more.begin(), more.end());
    // The whole run is kept because the returned JSON carries neither the exit status nor the
    // error text.
    last_ = run(args);
    EXPECT_EQ(std::count(last_.out.begin(), last_.out.end(), '\n'), 1) << last_.out;
    // With exceptions off, malformed output comes back as a discarded value instead of throwing,
    // so the caller can report the raw text.
    return ordered_json::parse(last_.out, nullptr, false);
  }
  // ordered_json keeps members in the order they were parsed, so this list shows the order in
  // which the tool printed them.
  static std::vector<std::string> keys(const ordered_json& j) {
    std::vector<std::string> out;
    for (const auto& item : j.items()) out.push_back(item.key());
    return out;
  }

  tool_test::fs::path dir_;
  tool_test::Run last_;
};

TEST_F(LevelTool, CountsLinesAsTheGameCountsLevels) {
  const std::string a = record(1, 4, "S-V-0,V-1,V-1,D-V-1"), b = record(2, 4, "S-V-0,V-1,V-1,D-V-2");
  // The expected number is the count of line feeds plus one: "\n\n" gives 3, and an empty text
  // still gives 1.
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {a + "\n" + b, "2\n"},
      {a + "\n" + b + "\n", "3\n"},  // the final line feed adds an empty last line
      {a + "\r\n" + b + "\r\n", "3\n"},  // a carriage return does not end a line
      {a, "1\n"},
      {"", "1\n"},
      {"\n\n", "3\n"},
  };
  for (const auto& c : cases) {
    const auto r = run({"count", file(c.text)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << c.text;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(LevelTool, ShowPrintsAllEightMembersInFieldOrderWithDefaultsForMissingOnes) {
  // The first line holds its members in scrambled order, so the order checked below cannot simply
  // be copied from the input. The second leaves most members out and adds an unknown one.
  const std::string path = file(
      "{\"powerUP\":\"PK-PT\",\"timeToMove\":2.5,\"extra\":\"LOFF\",\"nemici\":\"B-1\",\"bonusDifficolta\":12.5,"
      "\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"dimensione\":4,\"level\":1}\n"
      "{\"piastrelle\":\"S-V-0,D-V-1\",\"level\":2,\"unknown\":[1]}");
  const std::vector<std::string> fieldOrder = {"level",  "dimensione", "piastrelle", "bonusDifficolta",
                                               "nemici", "extra",      "timeToMove", "powerUP"};

  auto r = run({"show", path, "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = ordered_json::parse(r.out);
  EXPECT_EQ(keys(j), fieldOrder) << r.out;
  EXPECT_EQ(j, ordered_json::parse("{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\","
                                   "\"bonusDifficolta\":12.5,\"nemici\":\"B-1\",\"extra\":\"LOFF\","
                                   "\"timeToMove\":2.5,\"powerUP\":\"PK-PT\"}"));

  r = run({"show", path, "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  j = ordered_json::parse(r.out);
  // The keys are compared before the lookups because operator[] on a non-const object adds a null
  // member for a key that is absent.
  EXPECT_EQ(keys(j), fieldOrder) << "absent members are shown with their defaults, unknown ones dropped: " << r.out;
  EXPECT_EQ(j["level"], 2);
  EXPECT_EQ(j["dimensione"], 0);
  EXPECT_EQ(j["piastrelle"], "S-V-0,D-V-1");
  EXPECT_EQ(j["bonusDifficolta"], 0);
  EXPECT_EQ(j["nemici"], "");
  EXPECT_EQ(j["timeToMove"], 0);
  EXPECT_EQ(j["powerUP"], "");
}

// 2x2 boards: tile 0 | tile 1 in the first row, tile 2 | tile 3 in the second.
TEST_F(LevelTool, SolvePrintsTheSolversPathTheStartingEnergyAndTheStarThresholds) {
  struct Case {
    const char* name;
    std::string line;
    // The sum of the weights of the tiles stepped onto, the destination included: 1 for tile 1 and
    // 5 for tile 3 make 6 in the first case.
    std::int64_t cheapest;
    // Listed backwards, from the tile before the destination to the start, with the destination
    // itself left out. {1, 0} means 0, then 1, then the destination; it is empty when start and
    // destination are the same tile.
    std::vector<int> path;
    // The energy is the cheapest cost raised by the bonus in percent, fraction dropped: 6 with 20
    // gives 7.2, so 7. In each case t3 is the energy minus the cheapest cost and t2 is half of
    // that: 25 with -10 gives 22, then -3, then -1.
    std::int64_t energy, t3, t2;
  } cases[] = {
      {"equal ways: the lower tile wins", record(1, 4, "S-V-0,V-1,V-1,D-V-5", "\"bonusDifficolta\":20"), 6, {1, 0}, 7, 1, 0},
      {"tile 1 forced backward closes its way", record(1, 4, "S-V-0,F-G-V-1,V-1,D-V-5", "\"bonusDifficolta\":20"),
       6, {2, 0}, 7, 1, 0},
      {"start is the destination (no destination: tile 0)", record(1, 4, "S-V-0,V-1,V-1,V-1"), 0, {}, 0, 0, 0},
      {"bonus 5 on 60: the float product is just below 63", record(1, 4, "S-V-0,D-V-60,V-99,V-99", "\"bonusDifficolta\":5"),
       60, {0}, 62, 2, 1},
      {"a negative bonus: t2 rounds toward zero", record(1, 4, "S-V-0,D-V-25,V-99,V-99", "\"bonusDifficolta\":-10"),
       25, {0}, 22, -3, -1},
      {"the start is the last start tile, the destination the last destination tile",
       record(1, 9, "S-V-0,V-1,D-V-1,V-9,S-V-0,V-1,V-4,V-1,D-V-3"), 4, {5, 4}, 4, 0, 0},
      // 0 1 2 over 3 4, as the game lays out five tiles: the destination is below tile 1.
      {"a count that is not a square is solved as the game lays it out", record(1, 5, "S-V-0,V-9,V-9,V-1,D-V-1"),
       2, {3, 0}, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string path = file(c.line);
    const ordered_json j = solve(path, "1");
    EXPECT_EQ(last_.status, 0) << c.name << ": " << last_.err;
    EXPECT_EQ(last_.err, "") << c.name;
    // Stops here on unparsable output, since looking up members of a discarded value would throw.
    ASSERT_FALSE(j.is_discarded()) << c.name << ": " << last_.out;
    EXPECT_EQ(keys(j), (std::vector<std::string>{"level", "seed", "cheapest", "path", "energiaIniziale", "t3", "t2",
                                                 "reachable"}))
        << c.name;
    EXPECT_EQ(j["level"], 1) << c.name;
    EXPECT_EQ(j["seed"], 0) << c.name;
    EXPECT_EQ(j["cheapest"], c.cheapest) << c.name;
    EXPECT_EQ(j["path"].get<std::vector<int>>(), c.path) << c.name;
    EXPECT_EQ(j["energiaIniziale"], c.energy) << c.name;
    EXPECT_EQ(j["t3"], c.t3) << c.name;
    EXPECT_EQ(j["t2"], c.t2) << c.name;
    EXPECT_EQ(j["reachable"], true) << c.name;
  }
}

TEST_F(LevelTool, RandomWeightsFollowTheSeed) {
  // The way goes through tile 1 or tile 2, whichever drew less.
  const std::string path = file(record(1, 4, "S-V-0,R-1-50,R-1-50,D-V-1"));
  // Gathers the distinct costs, to show after the loop that the seed really reaches the draws.
  std::set<std::int64_t> costs;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    const ordered_json j = solve(path, "1", {"--seed", std::to_string(seed)});
    ASSERT_EQ(last_.status, 0) << last_.err;
    EXPECT_EQ(j["seed"], seed);
    engine::Random game(seed);
    // The draws must be made in tile order, tile 1 first, from a generator with the same seed.
    // With draws of 10 and 7 the way goes through tile 2 and costs 7 + 1 = 8; equal draws go to
    // tile 1, the lower tile.
    const int w1 = game.range(1, 50), w2 = game.range(1, 50);
    EXPECT_EQ(j["cheapest"], std::min(w1, w2) + 1) << seed;
    EXPECT_EQ(j["path"].get<std::vector<int>>(), (std::vector<int>{w2 < w1 ? 2 : 1, 0})) << seed;
    EXPECT_EQ(solve(path, "1", {"--seed", std::to_string(seed)}), j) << "the same seed, the same answer";
    costs.insert(j["cheapest"].get<std::int64_t>());
  }
  EXPECT_GT(costs.size(), 3u) << "the seed must change the draws";
  EXPECT_EQ(solve(path, "1"), solve(path, "1", {"--seed", "0"})) << "the default seed is 0";
  // The largest 64-bit unsigned value, 2^64 - 1, has to come back digit for digit; a signed or
  // floating-point seed would not hold it.
  EXPECT_EQ(solve(path, "1", {"--seed", "18446744073709551615"})["seed"], 18446744073709551615ull);
}

TEST_F(LevelTool, AnUnreachableDestinationIsSaidAndFails) {
  // Both neighbours of the start are N-0 tiles, so neither of the two ways to tile 3 is open.
  const std::string path = file(record(1, 4, "S-V-0,N-0,N-0,D-V-1", "\"bonusDifficolta\":20"));
  const ordered_json j = solve(path, "1");
  // Unlike the failures in the next test, this one still prints its JSON line, with null for the
  // numbers that do not exist.
  EXPECT_NE(last_.status, 0);
  EXPECT_EQ(j, ordered_json::parse("{\"level\":1,\"seed\":0,\"cheapest\":null,\"path\":[],\"energiaIniziale\":null,"
                                   "\"t3\":null,\"t2\":null,\"reachable\":false}"));
  EXPECT_EQ(last_.errLines(), std::vector<std::string>{path + ":1: the destination (tile 3) cannot be reached from "
                                                              "the start (tile 0)"});
}

// Every failure: a non-zero status, nothing on out, one line on err naming the file and the line.
TEST_F(LevelTool, FailuresAreOneLineNamingTheFileAndTheLine) {
  const std::string good = file(record(1, 4, "S-V-0,V-1,V-1,D-V-1") + "\n{oops\n" + record(3, 9, "S-V-0,V-1,V-1,D-V-1,V-1"));
  const std::string missing = (dir_ / "missing.txt").string();
  const std::string folder = dir_.string();
  struct Case {
    std::vector<std::string> args;
    // 1 is for a file or level that cannot be used, 2 for an argument that cannot be read. So "-1"
    // gives 1, being a whole number with no such level, while "two" gives 2.
    int status;
    std::string err;
  } cases[] = {
      {{"show", good, "4"}, 1, good + ":4: there is no level 4 (the file has 3 lines)"},
      {{"solve", good, "4"}, 1, good + ":4: there is no level 4 (the file has 3 lines)"},
      {{"show", good, "0"}, 1, good + ":0: there is no level 0 (the file has 3 lines)"},
      {{"solve", good, "-1"}, 1, good + ":-1: there is no level -1 (the file has 3 lines)"},
      {{"show", good, "2"}, 1, good + ":2: the line is not valid JSON: the reading stops at character 2 of 5"},
      {{"solve", good, "2"}, 1, good + ":2: the line is not valid JSON: the reading stops at character 2 of 5"},
      {{"solve", good, "3"}, 1, good + ":3: there is no board to solve: piastrelle has 5 codes for 9 tiles"},
      {{"show", good, "two"}, 2, good + ": the level number \"two\" is not a whole number"},
      {{"count", missing}, 1, missing + ": cannot read the file: No such file or directory"},
      {{"show", missing, "1"}, 1, missing + ": cannot read the file: No such file or directory"},
      {{"solve", missing, "1"}, 1, missing + ": cannot read the file: No such file or directory"},
      {{"check", missing}, 1, missing + ": cannot read the file: No such file or directory"},
      {{"count", folder}, 1, folder + ": cannot read the file: Is a directory"},
      {{"check", folder}, 1, folder + ": cannot read the file: Is a directory"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.errLines(), std::vector<std::string>{c.err});
  }
}

TEST_F(LevelTool, CommandLinesThatCannotRunPrintTheUsage) {
  const std::string good = file(record(1, 4, "S-V-0,V-1,V-1,D-V-1"));
  // Covers no command, a misspelt one, too few and too many arguments, a seed without a value, a
  // negative seed, a seed one above the 64-bit limit, and a seed given to show, which takes none.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"solv", good, "1"},
      {"count"},
      {"count", good, "1"},
      {"show", good},
      {"solve", good, "1", "--seed"},
      {"solve", good, "1", "--seed", "-3"},
      {"solve", good, "1", "--seed", "18446744073709551616"},
      {"show", good, "1", "--seed", "3"},
  };
  for (const auto& args : cases) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    // rfind with position 0 can only match at the very beginning, so this is a prefix test.
    EXPECT_EQ(r.err.rfind("passo-levels: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: passo-levels"), std::string::npos) << r.err;
  }
  EXPECT_EQ(run({"solve", "--seed", "4", good, "1"}).status, 0) << "the seed may come before the other arguments";
}

// The program itself, as a shell runs it: exit statuses and what goes to which stream.
TEST_F(LevelTool, TheProgramExitsWithTheStatusAndWritesTheStreams) {
  // Test programs are in <build>/tests, the tools in <build>/tools.
  const auto program = tool_test::fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "passo-levels";
  // A build without the tools skips this test instead of failing it.
  if (!tool_test::fs::exists(program)) GTEST_SKIP() << "passo-levels is not built at " << program;
  // The closing line feed is deliberate: it makes a third, empty line, which check reports and
  // count includes.
  const std::string levels = file(record(1, 4, "S-V-0,V-1,V-1,D-V-5") + "\n" + record(2, 4, "S-V-0,N-0,N-0,D-V-1") + "\n");
  const auto shell = [&](const std::string& args) {
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    // Paths are in single quotes so that the shell keeps one with spaces whole. Each call
    // overwrites the same two output files, so they are read before returning.
    const int raw = std::system(("'" + program.string() + "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
    auto slurp = [](const std::string& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    tool_test::Run r;
    // A program ended by a signal has no exit status; -1 then matches none of the expected values.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  };
  const std::string q = "'" + levels + "'";

  // The board has no random tiles, so the seed is only echoed; without a bonus the energy equals
  // the cost of 6 and both thresholds are 0.
  auto r = shell("solve " + q + " 1 --seed 3");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"level\":1,\"seed\":3,\"cheapest\":6,\"path\":[1,0],\"energiaIniziale\":6,\"t3\":0,\"t2\":0,"
                   "\"reachable\":true}\n");

  // Both problems must be reported in one run, in line order, so check may not stop at the first.
  r = shell("check " + q);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.errLines(), (std::vector<std::string>{
                              levels + ":2: the destination (tile 3) cannot be reached from the start (tile 0)",
                              levels + ":3: the levels text must not end with a line feed"}));

  r = shell("count " + q);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "3\n");
}

}  // namespace
