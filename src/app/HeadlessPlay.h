#pragma once

// `passo --headless`: a level played without a window, from the start scene along the cheapest
// path, as a player who knows the way would play it, with every event of the match written out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/OnlineSetup.h"

namespace app {

struct HeadlessOptions {
  std::optional<std::filesystem::path> levelsFile;  // the shipped levels when absent
  int level = 1;
  std::uint64_t seed = 1;
  // The save played on: settings.db and analytics.jsonl in this folder, used as they are (a level
  // the save has not opened yet is refused). Without it the save is kept in memory and starts as
  // that of a player who has just reached the level, so a headless run never touches the real one.
  std::optional<std::filesystem::path> dataDir;
  // The game server: --online FILE, --offline; else online.json of the data folder. A save in
  // memory plays offline unless --online names the settings.
  OnlineChoice online;
};

struct HeadlessRun {
  int status = 0;              // the program's exit status
  std::string output;          // what it prints: the run, every event, the result
  std::string error;           // why it failed, when status is not 0
  std::string warning;         // for the terminal even when it did not fail: online settings that cannot be used
  nlohmann::ordered_json report;  // MatchSimulation's report of the run
};

HeadlessRun playHeadless(const HeadlessOptions& options);

}  // namespace app
