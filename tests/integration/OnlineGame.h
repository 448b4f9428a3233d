#pragma once

// The game's own client in the real scenes, on libcurl, OpenSSL and the engine's queue, set up to
// talk to the real game server on loopback (or to a misbehaving one of a test's own).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/NetworkReachability.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "online/SyncManager.h"
#include "progress/StaticValue.h"
#include "scenes/MatchSimulation.h"
#include "server/ServerTestSupport.h"
#include "services/CurlHttpClient.h"
#include "services/OpenSslDigest.h"

namespace integration {

// A run of the shipped levels from the start scene, talking to the server of `settings` and
// trusting the certificates of `caFile`.
inline scenes::SimOptions startSceneRun(const online::ImpostazioniOnline& settings, const std::filesystem::path& caFile,
                                        const char* moves, const char* then = "") {
  scenes::SimOptions o;
  o.levelsText = *engine::Resources().loadText("levels");
  o.level = 1;
  o.fromStart = true;
  std::string error;
  o.moves = *scenes::parseMoves(moves, error);
  o.then = *scenes::parsePanelPresses(then, error);
  o.online = settings;
  services::CurlHttpClient::Options http;
  http.caFile = caFile;
  o.makeHttp = [http](engine::MainThreadQueue& q) -> std::unique_ptr<engine::HttpClient> {
    return std::make_unique<services::CurlHttpClient>(q, http);
  };
  o.makeDigest = [] { return std::make_unique<services::OpenSslDigest>(); };
  o.makeReachability = [] { return std::make_unique<engine::ManualReachability>(true); };
  return o;
}

// The real game server in the test's process, with its data in a fresh folder.
struct OnlineGame {
  explicit OnlineGame(const std::string& area, server::RulesOptions rules = {})
      : dir(test_support::freshTestFolder(area)), server(dir / "server", "", std::move(rules)) {}

  scenes::SimOptions options(const online::ImpostazioniOnline& settings, const char* moves, const char* then = "") {
    return startSceneRun(settings, server.server().files().certificateFile, moves, then);
  }

  // The progress the server keeps for an installation.
  std::string serverProgress(server::Id installation) {
    std::string progress;
    server.storage().run([&](server::Transaction& t) {
      const auto record = t.lockInstallation(installation);
      progress = record ? t.lockSave(record->ownSave).progress : "(no installation)";
    });
    return progress;
  }

  // The save the server keeps for a social account: its progress and coins.
  std::pair<std::string, std::int64_t> accountSave(const std::string& account) {
    std::pair<std::string, std::int64_t> out{"(no account)", -1};
    server.storage().run([&](server::Transaction& t) {
      if (const auto save = t.lockAccount(account)) {
        const server::SaveRecord record = t.lockSave(*save);
        out = {record.progress, record.coins};
      }
    });
    return out;
  }

  bool logged(const char* what) const {
    const auto log = server.log();
    return std::any_of(log.begin(), log.end(), [what](const std::string& l) { return l.find(what) != std::string::npos; });
  }

  std::filesystem::path dir;
  server_test::TestServer server;
};

// A device in the start scene with its own save, talking to a game server: registered by the start
// scene when `registerWith` is the game's server.
struct Device {
  // `installation`: the number the device was registered with earlier, 0 for none yet.
  explicit Device(scenes::SimOptions options, const char* progress = "0-", int coins = 0, int installation = 0)
      : sim(std::move(options)) {
    sim.world().settings().setString("statusLVL", progress);
    sim.world().settings().setInt("nCoins", coins);
    if (installation != 0) sim.world().settings().setInt("idInstallazione", installation);
    std::string error;
    EXPECT_TRUE(sim.load(error)) << error;
    sim.wait(3.0);  // the start scene registers the installation, or syncs a known one
  }
  Device(OnlineGame& game, const char* progress, int coins)
      : Device(game.options(game.server.salts(), ""), progress, coins) {}

  online::SyncManager& sync() { return *sim.world().findComponent<online::SyncManager>(); }
  progress::StaticValue& statics() { return sim.world().globals<progress::StaticValue>(); }
  // Runs until the request published its result (or 30 s of game time pass), as the shop's wait does.
  std::string result() {
    for (int i = 0; i < 30 * 30 && statics().risOperazioneServer.empty(); ++i) sim.wait(1.0 / 30.0);
    return statics().risOperazioneServer;
  }
  int intSetting(const char* key) { return sim.world().settings().getInt(key, -1); }
  std::string textSetting(const char* key) { return sim.world().settings().getString(key, "?"); }
  scenes::MatchSimulation sim;
};

}  // namespace integration
