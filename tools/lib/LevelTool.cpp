/*
 * Runs the command-line tool's commands over a text of levels in which line N is level N.
 * runLevelTool sorts the arguments and hands over to one run function per command. Each run
 * function reads the whole file with load, and show and solve then pick one line with record.
 * These helpers write their own reason on err and return an empty optional, so the caller only has
 * to return kProblem. solveLevel and solutionJson do the solving and the reporting without
 * touching a stream.
 */
#include "LevelTool.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

#include "LevelCheck.h"
#include "LevelGenerator.h"
#include "LevelStats.h"
#include "levels/BoardModel.h"
#include "levels/JSLevelFileReader.h"
#include "levels/WeightCode.h"

namespace levelstool {

FileText readFile(const std::string& path) {
  FileText r;
  // Cleared so that the test after the reading loop does not pick up an error left by an earlier
  // call.
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    r.error = std::strerror(errno);
    return r;
  }
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f.get());
    text.append(buffer, got);
    // A short read means the end of the file or an error, and only ferror below tells which. After
    // an error the bytes already read are dropped, so a caller never gets part of a file.
    if (got < sizeof buffer) break;
  }
  // A directory opens but does not read.
  if (std::ferror(f.get())) {
    r.error = errno != 0 ? std::strerror(errno) : "read error";
    return r;
  }
  r.text = std::move(text);
  return r;
}

// Each stage needs the one before it, so the first that fails returns the solution as filled so
// far. Without an energy, t3 and t2 keep their 0, which is why readers must test energy before
// using them.
Solution solveLevel(const levels::JSLevel& level, std::uint64_t seed) {
  Solution s;
  s.board = buildBoard(level, seed);
  if (!s.board.usable()) return s;
  s.way = levels::findCheapestPath(s.board.graph());
  if (!s.way.reachable()) return s;
  s.energy = levels::startingEnergy(s.way.cost, levels::energyMultiplier(level.bonusDifficolta));
  if (s.energy) {
    const levels::StarThresholds marks = levels::starThresholds(*s.energy, s.way.cost);
    s.t3 = marks.t3;
    s.t2 = marks.t2;
  }
  return s;
}

nlohmann::ordered_json solutionJson(int levelNumber, std::uint64_t seed, const Solution& s) {
  nlohmann::ordered_json j;
  j["level"] = levelNumber;
  j["seed"] = seed;
  // The board is tested first because solveLevel never fills way for an unusable one.
  const bool reachable = s.board.usable() && s.way.reachable();
  j["cheapest"] = reachable ? nlohmann::ordered_json(s.way.cost) : nlohmann::ordered_json(nullptr);
  j["path"] = s.way.path;
  j["energiaIniziale"] = s.energy ? nlohmann::ordered_json(*s.energy) : nlohmann::ordered_json(nullptr);
  j["t3"] = s.energy ? nlohmann::ordered_json(s.t3) : nlohmann::ordered_json(nullptr);
  j["t2"] = s.energy ? nlohmann::ordered_json(s.t2) : nlohmann::ordered_json(nullptr);
  j["reachable"] = reachable;
  return j;
}

namespace {

constexpr int kOk = 0, kProblem = 1, kUsage = 2;

const char* const kUsageText =
    "usage: passo-levels count FILE | show FILE N | solve FILE N [--seed S] | check FILE | stats FILE [--seeds K] | "
    "generate --seed S --size N [--features LIST] [--bonus B] [--difficulty D] [--count K] [--offer CODES] "
    "[--timer T] [--max-weight W] [--max-greedy-stars G] [--min-enemy-stars E]";

// Returns the status so that a caller can report and leave in one statement.
int usage(std::ostream& err, const std::string& why) {
  err << "passo-levels: " << why << " (" << kUsageText << ")\n";
  return kUsage;
}

// The file's text, or nothing after saying why on err.
std::optional<std::string> load(const std::string& path, std::ostream& err) {
  FileText f = readFile(path);
  if (!f.text) err << path << ": cannot read the file: " << f.error << "\n";
  // The move is spelled out because text is a member of f: a plain return would copy the whole
  // file.
  return std::move(f.text);
}

// Record n of the text, or nothing after saying why on err.
std::optional<levels::JSLevel> record(const std::string& path, std::string_view text, int n, std::ostream& err) {
  const auto lines = levels::splitText(text, '\n');
  // Levels count from 1: with 3 lines, 1 to 3 pass and 3 reads index 2. Testing n < 1 matters for
  // 0, which would pass the size test and then wrap around as an index.
  if (n < 1 || static_cast<std::size_t>(n) > lines.size()) {
    err << path << ":" << n << ": there is no level " << n << " (the file has " << lines.size() << " lines)\n";
    return std::nullopt;
  }
  levels::LevelReadResult r = levels::JSLevelFileReader::parseLine(lines[static_cast<std::size_t>(n) - 1]);
  if (!r.level) err << path << ":" << n << ": " << r.error << "\n";
  return std::move(r.level);
}

int runCount(const std::string& path, std::ostream& out, std::ostream& err) {
  const auto text = load(path, err);
  if (!text) return kProblem;
  out << levels::JSLevelFileReader().getNumLivelli(*text) << "\n";
  return kOk;
}

int runShow(const std::string& path, int n, std::ostream& out, std::ostream& err) {
  const auto text = load(path, err);
  if (!text) return kProblem;
  const auto level = record(path, *text, n, err);
  if (!level) return kProblem;
  out << level->toJson() << "\n";
  return kOk;
}

int runSolve(const std::string& path, int n, std::uint64_t seed, std::ostream& out, std::ostream& err) {
  const auto text = load(path, err);
  if (!text) return kProblem;
  const auto level = record(path, *text, n, err);
  if (!level) return kProblem;
  const Solution s = solveLevel(*level, seed);
  if (!s.board.usable()) {
    err << path << ":" << n << ": there is no board to solve: " << s.board.noBoard << "\n";
    return kProblem;
  }
  // Printed before the two tests below, so an unreachable destination or an oversized energy still
  // gives its JSON on out along with status 1. Reachability is tested first because an unreachable
  // level has no energy either, and would otherwise be reported with the wrong reason.
  out << solutionJson(n, seed, s).dump() << "\n";
  if (!s.way.reachable()) {
    err << path << ":" << n << ": the destination (tile " << s.board.model.destination()
        << ") cannot be reached from the start (tile " << s.board.model.start() << ")\n";
    return kProblem;
  }
  if (!s.energy) {
    err << path << ":" << n << ": the starting energy does not fit a 32-bit integer\n";
    return kProblem;
  }
  return kOk;
}

int runCheck(const std::string& path, std::ostream& out, std::ostream& err) {
  const auto text = load(path, err);
  if (!text) return kProblem;
  const std::vector<Problem> problems = checkText(*text);
  // Every problem is listed, not just the first, and out stays empty unless there are none.
  for (const Problem& p : problems) err << path << ":" << p.line << ": " << p.reason << "\n";
  if (!problems.empty()) return kProblem;
  const int n = levels::JSLevelFileReader().getNumLivelli(*text);
  out << path << ": " << n << (n == 1 ? " level" : " levels") << ", no problems\n";
  return kOk;
}

// The whole text must be digits: "12x" stops before its end, "-1" and " 1" do not parse, and
// 18446744073709551616 is out of range.
std::optional<std::uint64_t> parseSeed(std::string_view t) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

int runLevelTool(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
  if (argsIn.empty()) return usage(err, "no command");
  const std::string& command = argsIn[0];

  // These two read their own options.
  if (command == "stats" || command == "generate") {
    const std::vector<std::string> rest(argsIn.begin() + 1, argsIn.end());
    std::string why;
    if (command == "stats") {
      const auto request = parseStatsArgs(rest, why);
      return request ? runStats(*request, out, err) : usage(err, why);
    }
    const auto options = parseGenerateArgs(rest, why);
    return options ? runGenerate(*options, out, err) : usage(err, why);
  }

  // "--seed S" may come anywhere after the command; everything else is positional.
  std::vector<std::string> args;
  std::optional<std::uint64_t> seed;
  for (std::size_t i = 1; i < argsIn.size(); ++i) {
    if (argsIn[i] != "--seed") {
      args.push_back(argsIn[i]);
      continue;
    }
    if (command != "solve") return usage(err, "--seed is only for solve");
    if (i + 1 >= argsIn.size()) return usage(err, "--seed needs a value");
    // Steps over the value so that it is not taken as positional: "solve --seed 7 FILE 3" leaves
    // FILE and 3. When the option is repeated, the last one counts.
    seed = parseSeed(argsIn[++i]);
    if (!seed) return usage(err, "the seed \"" + argsIn[i] + "\" is not a whole number from 0 to 2^64-1");
  }

  const bool oneArg = command == "count" || command == "check";
  const bool twoArgs = command == "show" || command == "solve";
  if (!oneArg && !twoArgs) return usage(err, "unknown command \"" + command + "\"");
  // From here args[0] exists, and args[1] too for show and solve.
  if (args.size() != (oneArg ? 1u : 2u)) return usage(err, "wrong number of arguments for " + command);
  const std::string& path = args[0];

  if (command == "count") return runCount(path, out, err);
  if (command == "check") return runCheck(path, out, err);

  // Text that is not a number is a usage error, status 2; a number outside the file is found later
  // by record and gives status 1.
  const auto n = levels::parseDecimal(args[1]);
  if (!n) {
    err << path << ": the level number \"" << args[1] << "\" is not a whole number\n";
    return kUsage;
  }
  if (command == "show") return runShow(path, *n, out, err);
  // Only solve is left here; without --seed it uses seed 0.
  return runSolve(path, *n, seed.value_or(0), out, err);
}

}  // namespace levelstool
