// passo-sim: plays a level of a levels text headless and prints what happened as one JSON object.
//
//   passo-sim --levels FILE --level N [--from-start | --scene 0|1] [--seed S] [--fps F] [--moves "up use:PK wait:2.5"]
//             [--then "retry ..."] [--set KEY=VALUE]... [--clock "YYYY-MM-DD HH:MM:SS"]
//             [--max-seconds T] [--data-dir DIR] [--online FILE] [--verbose]
//
// Without --data-dir the stored settings and analytics of the run stay in memory; with it they are
// the durable ones in DIR (settings.db, analytics.jsonl), as the game keeps them. Without --online
// the run has no network and no game server: every request fails as an unreachable server's would.
// With it, FILE (online.json: baseUrl, the salts aaa..fff, caFile) names the game server the run
// talks to, over the network, waiting for each reply in wall time before it plays on.
//
// --scene 0 opens the start scene and runs the moves there (press:NAME, buy:N, store:ANSWER, waits);
// --scene 1, the default, plays the level in the play scene. The run's store is a scripted one that
// sells unless a store:cancel or store:fail move says otherwise for the next purchase.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "levels/WeightCode.h"
#include "progress/DataOra.h"
#include "progress/StatoSalvato.h"
#include "scenes/MatchSimulation.h"
#include "services/CurlHttpClient.h"
#include "services/InterfaceReachability.h"
#include "services/JsonLinesAnalytics.h"
#include "services/OnlineConfig.h"
#include "services/OpenSslDigest.h"
#include "services/SqliteSettings.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "passo-sim: %s\n", why);
  std::fprintf(stderr,
               "usage: passo-sim --levels FILE --level N [--from-start | --scene 0|1] [--seed S] [--fps F] [--moves \"up use:PK wait:2.5\"]\n"
               "                 [--then \"close retry\"] [--set KEY=VALUE]... [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
               "                 [--max-seconds T] [--data-dir DIR] [--online FILE] [--verbose]\n");
  return 2;
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  scenes::SimOptions options;
  std::string file;
  std::string moves;
  std::string then;
  std::string dataDir;
  std::string onlineFile;
  std::vector<std::pair<std::string, std::string>> sets;
  bool haveLevel = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    double n = 0.0;
    if (a == "--verbose") {
      engine::log::setVerbose(true);
    } else if (a == "--from-start") {
      options.fromStart = true;
    } else if (a == "--scene") {
      const char* v = value();
      const std::string t = v ? v : "";
      if (t != "0" && t != "1") return usage("--scene needs 0 (the start scene) or 1 (the play scene)");
      options.scene = t == "0" ? 0 : 1;
    } else if (a == "--levels") {
      const char* v = value();
      if (!v) return usage("--levels needs a file");
      file = v;
    } else if (a == "--level") {
      const char* v = value();
      // A number past what a level number can hold is refused, not wrapped into another level.
      const auto level = v ? levels::parseDecimal(v) : std::nullopt;
      if (!level || *level < 1) return usage("--level needs a level number from 1 to 2147483647");
      options.level = *level;
      haveLevel = true;
    } else if (a == "--seed") {
      const char* v = value();
      const std::string_view t = v ? std::string_view(v) : std::string_view();
      std::uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seed);
      if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return usage("--seed needs a whole number from 0 to 18446744073709551615");
      options.seed = seed;
    } else if (a == "--fps") {
      const char* v = value();
      if (!v || !number(v, n) || !(n >= 1.0 && n <= 1000.0)) return usage("--fps needs a number from 1 to 1000");
      options.fps = static_cast<float>(n);
    } else if (a == "--moves") {
      const char* v = value();
      if (!v) return usage("--moves needs a list of moves");
      moves = v;
    } else if (a == "--max-seconds") {
      const char* v = value();
      if (!v || !number(v, n) || !(n > 0.0)) return usage("--max-seconds needs a positive number");
      options.maxSeconds = n;
    } else if (a == "--then") {
      const char* v = value();
      if (!v) return usage("--then needs panel buttons");
      then = v;
    } else if (a == "--set") {
      const char* v = value();
      const std::string kv = v ? v : "";
      const auto eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) return usage("--set needs KEY=VALUE");
      sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--clock") {
      const char* v = value();
      const auto t = v ? progress::dataOra::leggi(v) : std::nullopt;
      if (!t) return usage("--clock needs a local date and time as \"YYYY-MM-DD HH:MM:SS\"");
      options.clockStart = *t;
    } else if (a == "--data-dir") {
      const char* v = value();
      if (!v) return usage("--data-dir needs a folder");
      dataDir = v;
    } else if (a == "--online") {
      const char* v = value();
      if (!v) return usage("--online needs the game server's online.json");
      onlineFile = v;
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (file.empty() || !haveLevel) return usage("--levels and --level are needed");
  if (options.fromStart && options.scene == 0) return usage("--from-start plays a level: it goes with --scene 1 only");

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file\n", file.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  options.levelsText = text.str();
  options.levelsName = file;

  std::string error;
  auto parsed = scenes::parseMoves(moves, error);
  if (!parsed) return usage(error.c_str());
  options.moves = std::move(*parsed);
  auto presses = scenes::parsePanelPresses(then, error);
  if (!presses) return usage(error.c_str());
  options.then = std::move(*presses);

  if (!dataDir.empty()) {
    const std::filesystem::path dir(dataDir);
    options.makeSettings = [dir] { return std::make_unique<services::SqliteSettings>(dir / "settings.db"); };
    options.makeAnalytics = [dir] { return std::make_unique<services::JsonLinesAnalytics>(dir / "analytics.jsonl"); };
  }

  if (!onlineFile.empty()) {
    // The game server of the settings file: its address and salts for the game, the libcurl client
    // trusting the file's certificate authorities, OpenSSL's digests, and the device's interfaces
    // (loopback counting for a server on this machine).
    const services::OnlineConfig read = services::OnlineConfig::read(onlineFile);
    if (!read.loaded()) {
      std::fprintf(stderr, "passo-sim: --online %s: %s\n", onlineFile.c_str(),
                   read.error.empty() ? "no such file" : read.error.c_str());
      return 2;
    }
    services::copyServerSettings(read.settings, options.online);
    services::CurlHttpClient::Options http;
    http.caFile = read.settings.caFile;
    options.makeHttp = [http](engine::MainThreadQueue& queue) -> std::unique_ptr<engine::HttpClient> {
      return std::make_unique<services::CurlHttpClient>(queue, http);
    };
    options.makeDigest = [] { return std::make_unique<services::OpenSslDigest>(); };
    const bool loopback = services::InterfaceReachability::isLoopbackUrl(read.settings.baseUrl);
    options.makeReachability = [loopback] { return std::make_unique<services::InterfaceReachability>(loopback); };
  }

  scenes::MatchSimulation sim(options);
  // Stored values given on the command line: a key the game keeps as text is written as text,
  // any other as a number when it reads as one.
  for (const auto& [key, v] : sets) {
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    const bool textKey = key == progress::chiavi::statusLVL || key == progress::chiavi::timeUltimaVitaUsata ||
                         key == progress::chiavi::idFacebook;
    if (!textKey && !v.empty() && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX)
      sim.world().settings().setInt(key, static_cast<int>(n));
    else
      sim.world().settings().setString(key, v);
  }
  if (!sim.load(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // What happened up to a move that could not be made is reported too, with the error beside it.
  const bool played = sim.run(error);
  std::cout << sim.report().dump() << "\n";
  if (!played) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
