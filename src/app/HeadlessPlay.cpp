/*
 * Plays one level with no window and gathers all it has to say in the returned strings, printing
 * nothing itself. The levels, the save and the server's services are put into one options object,
 * and the simulation is built from that. Loading comes first, then the cheapest path is set and
 * run, and the report is turned into text. Unreadable levels or a failed load end the run early
 * with status 1.
 */
#include "app/HeadlessPlay.h"

#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "engine/Digest.h"
#include "engine/HttpClient.h"
#include "engine/NetworkReachability.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "scenes/Game.h"
#include "scenes/MatchSimulation.h"
#include "services/JsonLinesAnalytics.h"
#include "services/OnlineConfig.h"
#include "services/SqliteSettings.h"

namespace app {

namespace {

// Game seconds as the event lines show them: "   1.500 s".
std::string seconds(double t) {
  // 12.3456 gives "  12.346 s". From 10000 s on the number outgrows its eight characters and the
  // columns shift; snprintf cuts at the buffer's size.
  char text[32];
  std::snprintf(text, sizeof text, "%8.3f s", t);
  return text;
}

}  // namespace

HeadlessRun playHeadless(const HeadlessOptions& options) {
  HeadlessRun run;
  const auto levels = readLevels(options.levelsFile, run.error);
  if (!levels) {
    run.status = 1;
    return run;
  }
  scenes::SimOptions o;
  o.levelsText = levels->text;
  o.levelsName = levels->name;
  o.level = options.level;
  o.seed = options.seed;
  o.fromStart = true;
  o.then = {"continue"};
  std::string where = "kept in memory";
  if (options.dataDir) {
    const std::filesystem::path dir = *options.dataDir;
    where = (dir / "settings.db").string();
    // `dir` is captured by value because it ends with this block, before the simulation that takes
    // these factories is built.
    o.makeSettings = [dir] { return std::make_unique<services::SqliteSettings>(dir / "settings.db"); };
    o.makeAnalytics = [dir] { return std::make_unique<services::JsonLinesAnalytics>(dir / "analytics.jsonl"); };
  } else {
    const int level = options.level;
    o.makeSettings = [level] {
      auto settings = std::make_unique<engine::MemorySettings>();
      scenes::reachLevel(*settings, level);
      return settings;
    };
  }
  run.output += "passo, played headless: level " + std::to_string(options.level) + " of " + levels->name +
                " from the start scene (stored settings: " + where + ")\n";

  // The game server, as the window's game finds it.
  scenes::GameConfig online;
  const auto onlineFile =
      options.dataDir ? std::optional(services::OnlineConfig::defaultLocation(*options.dataDir)) : std::nullopt;
  const OnlineSetup setup = setUpOnline(options.online, onlineFile, online);
  run.warning = setup.warning;
  run.output += setup.description + "\n";

  // The simulation assembles its world from its options: the server's settings and the clients
  // found for it go there.
  o.online = online.online;
  o.makeHttp = online.services.http;
  // A lambda holding a unique_ptr cannot be copied, so the digest sits behind a shared_ptr that
  // copies of the factory share. The first call moves it out; a second would return null.
  auto digest = std::make_shared<std::unique_ptr<engine::Digest>>(std::move(online.services.digest));
  if (*digest) o.makeDigest = [digest] { return std::move(*digest); };
  auto reachability = std::make_shared<std::unique_ptr<engine::NetworkReachability>>(std::move(online.services.reachability));
  if (*reachability) o.makeReachability = [reachability] { return std::move(*reachability); };
  scenes::MatchSimulation sim(o);
  // A data folder whose settings cannot be stored is said on the terminal, not only in a verbose log.
  if (const auto problem = sim.world().settings().storageProblem())
    run.warning += (run.warning.empty() ? "" : "\npasso: ") + *problem;
  if (!sim.load(run.error)) {
    // With a data folder and a known last open level, this text replaces the load's own error; a
    // save in memory keeps that error.
    if (const auto last = sim.lastOpenLevel(); last && options.dataDir)
      run.error = "level " + std::to_string(options.level) + " is not open yet on the save in " + options.dataDir->string() +
                  ": the level selection stops at level " + std::to_string(*last) +
                  " (win the levels before it, or leave out --data-dir to play on a save kept in memory)";
    run.status = 1;
    return run;
  }
  sim.walkCheapestPath();
  // A failed run does not return here, so the events reported for it are still written out below.
  if (!sim.run(run.error)) run.status = 1;
  run.report = sim.report();
  const auto& r = run.report;
  for (const auto& e : r["events"]) {
    std::string line = e["type"].get<std::string>();
    // Type and time have their own places in the line, so the loop skips them: t 1.5, type "move"
    // and x 3 give "   1.500 s  move  x=3". The replace handler keeps invalid UTF-8 in a value
    // from throwing.
    for (const auto& [k, v] : e.items())
      if (k != "t" && k != "type") line += "  " + k + "=" + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    run.output += seconds(e["t"].get<double>()) + "  " + line + "\n";
  }
  // Settings without these keys print as progress "0-" and 0 lives.
  run.output += "result: " + r["result"].get<std::string>() + " with " + r["stars"].dump() + " stars; now in \"" +
                r["scene"].get<std::string>() + "\"; progress " + r["settings"].value("statusLVL", std::string("0-")) +
                "; lives " + r["settings"].value("nVite", nlohmann::ordered_json(0)).dump() + "\n";
  return run;
}

}  // namespace app
