#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "levels/JSLevel.h"

namespace levelstool {

// What the levels asked for must have. Every feature named is present in every level and no other
// one is: "holes", "forced", "random", "bunny", "zoe", "elephant", "night", "timer", "powerups".
struct GenerateOptions {
  std::uint64_t seed = 0;
  int size = 16;                      // tiles, a perfect square from 4 to 400
  std::set<std::string> features;
  float bonus = 30.f;                 // bonusDifficolta of every level
  std::optional<double> difficulty;   // the target on the scale of LevelStats.h; none: any will do
  int count = 1;
  int attempts = 400;                 // candidates tried per level at most
  // With "powerups": the power-ups every level offers ("PK-PT"), drawn at random when absent.
  std::optional<std::string> offer;
  // With "timer": the seconds per move of every level, drawn from 5 to 15 when absent.
  std::optional<float> timeToMove;
  int maxWeight = 9;                  // tiles weigh from 1 to this, random tiles draw from that range
  // Candidates are kept only when the greedy walk earns at most this many stars (the obvious way is
  // not the best) and the matches among the enemies at least this many (a player who plans usually
  // wins); means over the seeds, as `stats` reports them.
  double maxGreedyStars = 3;
  double minEnemyStars = 0;
};

// One proposed level and how close the search came.
struct GeneratedLevel {
  levels::JSLevel level;
  double difficulty = 0;  // as `stats` measures it with its default seeds
  int attempts = 0;       // candidates tried before this one was kept
  bool reached = false;   // within kTolerance of the target (always true without a target)
};

inline constexpr double kDifficultyTolerance = 0.25;

// The levels, numbered 1..count, drawn from one generator seeded with options.seed: the same options
// give the same levels. Each level is searched for among candidates that pass checkLevel and meet
// the features: fresh boards, and changes to the best board so far (weights redrawn, holes moved)
// kept when they come no farther from the target. The search stops on reaching the target or after
// options.attempts candidates and keeps the nearest. Nothing for a level when no candidate passed
// (a board too small for what was asked); the list then ends there.
std::vector<GeneratedLevel> generateLevels(const GenerateOptions& options, std::string& why);

// The options of "generate --seed S --size N [--features LIST] [--bonus B] [--difficulty D]
// [--count K] [--offer CODES] [--timer T] [--max-weight W] [--max-greedy-stars G]
// [--min-enemy-stars E]" without the command name, or nothing with why they
// cannot be run.
std::optional<GenerateOptions> parseGenerateArgs(const std::vector<std::string>& args, std::string& why);

// One record per line on out (JSLevel::toJson), one summary line per level on err. Returns 0, or 1
// when some level could not be made.
int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace levelstool
