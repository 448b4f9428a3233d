// passo-sim: plays a level of a levels text headless and prints what happened as one JSON object.
//
//   passo-sim --levels FILE --level N [--from-start | --start-scene | --scene 0] [--seed S] [--fps F] [--moves "up use:PK wait:2.5"]
//             [--then "retry ..."] [--set KEY=VALUE]... [--clock "YYYY-MM-DD HH:MM:SS"]
//             [--max-seconds T] [--data-dir DIR] [--online FILE] [--social-user NAME]
//             [--friends-pick A,B] [--record FILE] [--verbose]
//   passo-sim --scene 2 --levels FILE [--tiles N] [--seed S] [--moves "tile:0 press:btnSetStart key:P"]
//   passo-sim --replay FILE
//
// --start-scene (or --scene 0) opens the start scene and stays there: the moves are presses of its
// buttons and waits ("press:btnConnect wait:4 press:btnAskFriendLife"), and the shop's buy:N (coin
// pack N, 0 to 3) and store:ok, store:cancel, store:fail (the answer of the run's scripted store to
// its next purchase; it sells unless told). The report's settings show nCoins and
// creditiInSospeso, the paid packs the game server has not confirmed.
//
// The second form plays the level editor on its default board of N tiles (16): tile:N presses the
// pointer on tile N, press:NAME clicks a button or flips a toggle, type:NAME=TEXT types into a
// field, key:P prints and key:L shows the codes. Its report holds the output field and every
// tile's codes and colour; the editor's Save writes into FILE (keeping FILE.bak).
//
// --record FILE writes the run as a replay: the level, the seed, the settings at the start, every
// frame's input and press, and the final state; --replay FILE plays one again (passo --replay does
// the same) and says whether it reaches the recorded final state (status 0) or where it parts (1).
//
// Without --data-dir the stored settings and analytics of the run stay in memory; with it they are
// the durable ones in DIR (settings.db, analytics.jsonl), as the game keeps them. Without --online
// the run has no network and no game server: every request fails as an unreachable server's would.
// With it, FILE (online.json: baseUrl, the salts aaa..fff, caFile) names the game server the run
// talks to, over the network, waiting for each reply in wall time before it plays on, and, when it
// names a socialUrl, the social network: its login dialog logs in as --social-user (cancelled
// without it) and its friend picker chooses the friends of --friends-pick, by name or id
// (cancelled without it). The report's "social" lists the start scene's request rows and badge.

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
#include "lib/EditorFile.h"
#include "engine/Resources.h"
#include "levels/WeightCode.h"
#include "progress/DataOra.h"
#include "progress/StatoSalvato.h"
#include "scenes/EditorSimulation.h"
#include "scenes/MatchSimulation.h"
#include "scenes/Replay.h"
#include "services/CurlHttpClient.h"
#include "services/GraphSocialClient.h"
#include "services/InterfaceReachability.h"
#include "services/JsonLinesAnalytics.h"
#include "services/OnlineConfig.h"
#include "services/OpenSslDigest.h"
#include "services/SqliteSettings.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "passo-sim: %s\n", why);
  std::fprintf(stderr,
               "usage: passo-sim --levels FILE --level N [--from-start | --start-scene | --scene 0] [--seed S] [--fps F] [--moves \"up use:PK wait:2.5\"]\n"
               "                 [--then \"close retry\"] [--set KEY=VALUE]... [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
               "                 [--max-seconds T] [--data-dir DIR] [--online FILE] [--social-user NAME]\n"
               "                 [--friends-pick A,B] [--record FILE] [--verbose]\n"
               "       passo-sim --scene 2 --levels FILE [--tiles N] [--seed S] [--fps F] [--moves \"tile:0 press:btnSetStart key:P\"]\n"
               "       passo-sim --replay FILE\n");
  return 2;
}

// A finite decimal number and nothing else: "inf", "nan" and numbers past a double are refused.
bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(out);
}

}  // namespace

int main(int argc, char** argv) {
  scenes::SimOptions options;
  std::string file;
  std::string moves;
  std::string then;
  std::string dataDir;
  std::string onlineFile;
  std::string recordFile;
  std::string replayFile;
  std::vector<std::pair<std::string, std::string>> sets;
  auto dialogs = std::make_shared<services::ScriptedSocialDialogs>();
  bool haveLevel = false;
  int scene = -1;
  int tiles = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    double n = 0.0;
    if (a == "--verbose") {
      engine::log::setVerbose(true);
    } else if (a == "--from-start") {
      options.fromStart = true;
    } else if (a == "--start-scene") {
      options.stayInStart = true;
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
    } else if (a == "--scene") {
      const char* v = value();
      const auto number = v ? levels::parseDecimal(v) : std::nullopt;
      if (!number || (*number != 0 && *number != 1 && *number != 2))
        return usage("--scene needs 0 (the start scene), 1 (play, the default) or 2 (the editor)");
      scene = *number;
      if (scene == 0) options.stayInStart = true;
    } else if (a == "--tiles") {
      const char* v = value();
      const auto count = v ? levels::parseDecimal(v) : std::nullopt;
      if (!count || *count < 1 || *count > 4096) return usage("--tiles needs a tile count from 1 to 4096");
      tiles = *count;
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
    } else if (a == "--record" || a == "--replay") {
      const char* v = value();
      if (!v) return usage((a + " needs a file").c_str());
      (a == "--record" ? recordFile : replayFile) = v;
    } else if (a == "--online") {
      const char* v = value();
      if (!v) return usage("--online needs the game server's online.json");
      onlineFile = v;
    } else if (a == "--social-user") {
      const char* v = value();
      if (!v || !*v) return usage("--social-user needs the user name the login dialog logs in as");
      dialogs->userName = v;
    } else if (a == "--friends-pick") {
      const char* v = value();
      if (!v) return usage("--friends-pick needs the friends the picker chooses, as A,B");
      std::vector<std::string> names;
      std::stringstream list(v);
      for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
      dialogs->pick = std::move(names);
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (!replayFile.empty()) {
    // The replay holds its level, seed and settings: it is played as it was recorded.
    const scenes::ReplayRun run = scenes::replayFile(replayFile);
    if (!run.state.is_null())
      std::cout << run.state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    std::fprintf(stderr, "passo-sim: %s\n", run.message.c_str());
    return run.status;
  }
  if (scene == 2) {
    if (file.empty()) return usage("--levels is needed: the editor counts its levels and saves into it");
    if (haveLevel || options.fromStart || !then.empty() || !onlineFile.empty() || !dataDir.empty() || !sets.empty())
      return usage("--scene 2 takes --levels, --tiles, --seed, --fps and --moves");
  } else if (file.empty() || !haveLevel) {
    return usage("--levels and --level are needed");
  }
  if (options.fromStart && options.stayInStart)
    return usage("--from-start plays a level: it does not go with --start-scene or --scene 0");

  std::string error;
  // The editor may start a levels file of its own: one that is not there yet, or still empty, has
  // no levels until saved.
  std::error_code unknown;
  const bool newFile = scene == 2 && (!std::filesystem::exists(file, unknown) ||
                                      (std::filesystem::is_regular_file(file, unknown) && std::filesystem::file_size(file, unknown) == 0));
  if (!newFile) {
    auto text = engine::readLevelsFile(file, error);
    if (!text) {
      std::fprintf(stderr, "passo-sim: %s\n", error.c_str());
      return 1;
    }
    options.levelsText = std::move(*text);
  }
  options.levelsName = file;

  auto parsed = scenes::parseMoves(moves, error);
  if (!parsed) return usage(error.c_str());
  if (scene == 2) {
    scenes::EditorSimOptions editorOptions;
    editorOptions.levelsText = options.levelsText;
    editorOptions.levelsName = file;
    editorOptions.seed = options.seed;
    editorOptions.fps = options.fps;
    editorOptions.tiles = tiles;
    editorOptions.moves = std::move(*parsed);
    editorOptions.file = levelstool::editorLevelsFile(file);
    scenes::EditorSimulation editorSim(std::move(editorOptions));
    if (!editorSim.load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const bool played = editorSim.run(error);
    std::cout << editorSim.report().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!played) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    return 0;
  }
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
    options.social = {read.settings.askLifeObject, read.settings.sendLifeObject};
    if (!read.settings.socialUrl.empty()) {
      services::GraphSocialClient::Options social;
      social.graphUrl = read.settings.socialUrl;
      // A run on a data folder keeps its login for the next one, as the game does.
      if (!dataDir.empty()) social.sessionFile = std::filesystem::path(dataDir) / "social-session.json";
      options.makeSocial = [http, social, dialogs](engine::MainThreadQueue& queue) -> std::unique_ptr<engine::SocialClient> {
        return std::make_unique<services::GraphSocialClient>(queue, std::make_unique<services::CurlHttpClient>(queue, http),
                                                             dialogs, social);
      };
    }
  }

  options.record = !recordFile.empty();
  scenes::MatchSimulation sim(options);
  // A data folder whose settings cannot be stored is said, not only in a verbose log.
  if (const auto problem = sim.world().settings().storageProblem()) std::fprintf(stderr, "passo-sim: %s\n", problem->c_str());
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
  sim.writeReport(std::cout);
  std::cout << "\n";
  if (!recordFile.empty() && !scenes::writeReplay(sim.recording(), recordFile, error)) {
    std::fprintf(stderr, "passo-sim: %s\n", error.c_str());
    return 1;
  }
  if (!played) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
