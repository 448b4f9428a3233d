#pragma once

// A game server client on a world of its own, with a scripted server, a digest that spells out what
// it digests, analytics kept in memory and a network the test switches. The client stands in a
// scene of its own ("Prova"); scene 0 is an empty start scene for the replies that reopen it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Analytics.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Log.h"
#include "engine/NetworkReachability.h"
#include "engine/World.h"
#include "online/SyncManager.h"
#include "progress/StaticValue.h"
#include "support/FakeServer.h"

namespace onlinetest {

inline const online::ImpostazioniOnline kServer{"https://game.test/passo/", "Aa!", "Bb*", "Cc#", "Dd1", "Ee2", "Ff3"};
inline constexpr const char* kFailure = "No Interenet access. Try again later.";
inline constexpr int kTestScene = 9;

struct ClientOptions {
  bool digests = true;
  online::ImpostazioniOnline server = kServer;
};

class Client {
 public:
  explicit Client(ClientOptions options = {}) {
    engine::World& w = world();
    auto fakeHttp = std::make_unique<test_support::FakeHttpClient>(w.mainThreadQueue());
    http = fakeHttp.get();
    w.setHttp(std::move(fakeHttp));
    if (options.digests) w.setDigest(std::make_unique<test_support::BracketDigest>());
    auto memory = std::make_unique<engine::MemoryAnalytics>();
    analytics = memory.get();
    w.setAnalytics(std::move(memory));
    auto reach = std::make_unique<engine::ManualReachability>(true);
    reachability = reach.get();
    w.setReachability(std::move(reach));
    w.registerScene(0, "StartMenuScene", [](engine::World&) {});
    w.registerScene(kTestScene, "Prova", [this, server = options.server](engine::World& ww) {
      sync_ = &ww.createObject("SyncManager").addComponent<online::SyncManager>();
      sync_->impostazioni = server;
    });
    w.loadScene(kTestScene);
    rt.stepFrame();
  }

  engine::World& world() { return rt.world(); }
  engine::SettingsStore& store() { return world().settings(); }
  online::SyncManager& sync() { return *sync_; }
  std::string& published() { return world().globals<progress::StaticValue>().risOperazioneServer; }

  // Runs frames until no attempt is open, then one more (at most 30).
  void settle() {
    for (int i = 0; i < 30 && http->open() > 0; ++i) rt.stepFrame();
    rt.stepFrame();
  }
  // The last analytics event as "name tipoErrore pagina", or "" without one.
  std::string lastEvent() const {
    if (analytics->events.empty()) return "";
    const engine::AnalyticsEvent& e = analytics->events.back();
    std::string out = e.name;
    for (const auto& [k, v] : e.values) out += " " + k + "=" + std::get<std::string>(v);
    return out;
  }

  engine::HeadlessRuntime rt;
  test_support::FakeHttpClient* http = nullptr;
  engine::MemoryAnalytics* analytics = nullptr;
  engine::ManualReachability* reachability = nullptr;

 private:
  online::SyncManager* sync_ = nullptr;
};

// The lines of the diagnostic log while it lives.
class LogLines {
 public:
  LogLines() : sink_([this](engine::log::Level, std::string_view text) { lines.emplace_back(text); }) {}
  bool has(std::string_view line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  engine::log::ScopedSink sink_;
};

}  // namespace onlinetest
