// The one assembly of the game: every scene, the services from one configuration, and the first
// scene opened the way the start button opens a level.

#include <gtest/gtest.h>

#include "engine/HeadlessRuntime.h"
#include "engine/World.h"
#include "levels/JSLevel.h"
#include "progress/StaticValue.h"
#include "scenes/Game.h"
#include "scenes/MatchSimulation.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace {

std::string twoLevels() {
  return levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson() + "\n" +
         levels::JSLevel(2, 4, "V-1,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();  // no start: unplayable
}

// An HTTP client that remembers the queue it was made for and the requests it was given.
class RecordingHttp final : public engine::HttpClient {
 public:
  using engine::HttpClient::HttpClient;
  std::vector<std::string> urls;

 protected:
  void transmit(const engine::HttpRequest& request, engine::HttpEnding) override { urls.push_back(request.url); }
};

TEST(GameAssembly, InstallsTheConfiguredServicesAndRegistersEveryScene) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  scenes::GameConfig config;
  config.levelsText = twoLevels();
  auto settings = std::make_unique<engine::MemorySettings>();
  settings->setInt("nVite", 3);
  config.services.settings = std::move(settings);
  engine::MainThreadQueue* madeFor = nullptr;
  config.services.http = [&madeFor](engine::MainThreadQueue& q) {
    madeFor = &q;
    return std::make_unique<RecordingHttp>(q);
  };
  scenes::assembleGame(w, std::move(config));

  EXPECT_EQ(w.settings().getInt("nVite", 0), 3);
  EXPECT_EQ(madeFor, &w.mainThreadQueue()) << "the client answers through the world's queue";
  auto* http = dynamic_cast<RecordingHttp*>(&w.http());
  ASSERT_NE(http, nullptr);
  w.http().send(engine::HttpRequest::get("https://example.invalid/check"), [](const engine::HttpReply&) {});
  EXPECT_EQ(http->urls, (std::vector<std::string>{"https://example.invalid/check"}));
  EXPECT_TRUE(w.hasScene(scenes::kStartSceneNumber));
  EXPECT_TRUE(w.hasScene(scenes::kPlaySceneNumber));
  EXPECT_EQ(scenes::levelsText(w), twoLevels());
}

TEST(GameAssembly, OpensThePlaySceneOnlyWithALevelTheStartButtonWouldPlay) {
  struct Case {
    int scene, level;
    bool opens;
    const char* error;
  } cases[] = {
      {scenes::kPlaySceneNumber, 1, true, ""},
      {scenes::kPlaySceneNumber, 2, false, "pack.txt:2: no tile is the start"},
      {scenes::kPlaySceneNumber, 3, false, "pack.txt:3: "},
      {scenes::kStartSceneNumber, 7, true, ""},
      {5, 1, false, "there is no scene 5"},
  };
  for (const Case& c : cases) {
    engine::HeadlessRuntime rt;
    scenes::GameConfig config;
    config.levelsText = twoLevels();
    config.levelsName = "pack.txt";
    scenes::assembleGame(rt.world(), std::move(config));
    std::string error;
    EXPECT_EQ(scenes::openScene(rt.world(), c.scene, c.level, error), c.opens) << c.scene << "/" << c.level;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    rt.stepFrame();
    const auto& sv = rt.world().globals<progress::StaticValue>();
    if (c.opens && c.scene == scenes::kPlaySceneNumber) {
      EXPECT_EQ(rt.world().activeSceneName(), scenes::kPlaySceneName);
      ASSERT_TRUE(sv.livelloCaricato);
      EXPECT_EQ(sv.livelloCaricato->level, c.level);
      EXPECT_EQ(sv.numLVLattuale, c.level);
    }
    if (!c.opens) {
      EXPECT_FALSE(sv.livelloCaricato) << "nothing loaded for a level that cannot be played";
      EXPECT_EQ(rt.world().activeSceneName(), "") << "no scene opened";
    }
  }
}

TEST(GameAssembly, ASimulatedRunStoresWhatItIsGivenBeforeLoadInItsOwnSettings) {
  // passo-sim writes its --set values before it loads the level: they must reach the store of the
  // run (a settings file in --data-dir), not a default that the run then replaces.
  engine::MemorySettings* runStore = nullptr;
  scenes::SimOptions o;
  o.levelsText = twoLevels();
  o.makeSettings = [&runStore] {
    auto s = std::make_unique<engine::MemorySettings>();
    runStore = s.get();
    return s;
  };
  scenes::MatchSimulation sim(o);
  sim.world().settings().setString("statusLVL", "3-");
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  sim.wait(1.0);
  ASSERT_NE(runStore, nullptr);
  EXPECT_EQ(&sim.world().settings(), runStore);
  EXPECT_EQ(runStore->getString("statusLVL", ""), "3-");
}

}  // namespace
