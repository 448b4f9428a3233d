// The waiting and connection error panel, in the scenes that build it: its three states, what moves
// it from one to another, and its background, switched off after a close except in the play scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameHarness.h"
#include "scenes/PlayerDriver.h"

namespace {

using onlinetest::Game;

enum class Scene { Start, Play };

// Runs the operations on the scene's panel: "show", "end:TEXT", "close" (a tap on its button).
void run(Game& g, const std::vector<std::string>& ops) {
  for (const std::string& op : ops) {
    if (op == "show") g.gui().mostraPanelLoadConnection();
    else if (op.rfind("end:", 0) == 0) g.gui().fineMostraPanelLoadConnection(op.substr(4));
    else if (op == "close") EXPECT_TRUE(scenes::PlayerDriver(g.world()).pressIfReady("btnCloseStatoConnessione")) << op;
    else ADD_FAILURE() << "unknown operation " << op;
    g.wait(0.5);  // the clips run, and a close's background switch-off is due
  }
}

TEST(StatusConnectionGUI, EachStateIsReachedOnlyTheWayItShouldBe) {
  const std::string failure = "No Interenet access. Try again later.";
  struct Case {
    Scene scene;
    std::vector<std::string> ops;
    const char* state;
    bool background;  // the background object is on
  } cases[] = {
      {Scene::Start, {"end:"}, "hidden", false},
      {Scene::Start, {"end:ok"}, "hidden", false},
      {Scene::Start, {"end:error"}, "error", true},
      {Scene::Start, {"end:" + failure}, "hidden", false},  // only "error" opens a hidden panel
      {Scene::Start, {"show"}, "waiting", true},
      {Scene::Start, {"show", "show"}, "waiting", true},
      {Scene::Start, {"show", "end:" + failure}, "error", true},
      {Scene::Start, {"show", "end:error"}, "error", true},
      {Scene::Start, {"show", "end:ok"}, "hidden", false},
      {Scene::Start, {"show", "end:"}, "hidden", false},
      {Scene::Start, {"end:error", "show"}, "error", true},  // no loading indicator over the error
      {Scene::Start, {"end:error", "show", "end:"}, "hidden", false},
      {Scene::Start, {"end:error", "end:error"}, "error", true},
      {Scene::Start, {"end:error", "close"}, "hidden", false},
      {Scene::Start, {"show", "end:error", "close", "show"}, "waiting", true},
      {Scene::Play, {"show"}, "waiting", true},
      {Scene::Play, {"show", "end:"}, "hidden", true},  // the background stays on, only faded out
      {Scene::Play, {"end:error", "close"}, "hidden", true},
      {Scene::Play, {"show", "end:ok", "show", "end:oops"}, "error", true},
  };
  for (const Case& c : cases) {
    std::string name = c.scene == Scene::Start ? "start:" : "play:";
    for (const std::string& op : c.ops) name += " " + op;
    Game g;
    if (c.scene == Scene::Start) g.openStart();
    else g.openPlay();
    run(g, c.ops);
    EXPECT_EQ(g.panelState(), c.state) << name;
    EXPECT_EQ(g.backgroundActive(), c.background) << name;
  }
}

TEST(StatusConnectionGUI, TheBackgroundGoesOffAFewTenthsAfterACloseAndANewWaitKeepsIt) {
  Game g;
  g.openStart();
  g.gui().mostraPanelLoadConnection();
  g.wait(0.5);
  g.gui().fineMostraPanelLoadConnection("");
  g.wait(0.3);
  EXPECT_TRUE(g.backgroundActive()) << "its hide clip runs first";
  g.wait(0.1);
  EXPECT_FALSE(g.backgroundActive());

  // A wait that starts just after a close keeps its background.
  g.gui().mostraPanelLoadConnection();
  g.wait(0.5);
  g.gui().fineMostraPanelLoadConnection("ok");
  g.wait(0.1);
  g.gui().mostraPanelLoadConnection();
  g.wait(1.0);
  EXPECT_EQ(g.panelState(), "waiting");
  EXPECT_TRUE(g.backgroundActive());
}

TEST(StatusConnectionGUI, WhileShownItTakesTheTapsMeantForTheSceneBehind) {
  Game g;
  g.openStart();
  g.wait(1.0);  // the overlay of the scene change fades out
  ASSERT_TRUE(g.reachable("btnStartGame"));
  g.gui().fineMostraPanelLoadConnection("error");
  g.wait(0.5);
  EXPECT_FALSE(g.reachable("btnStartGame"));
  EXPECT_TRUE(g.reachable("btnCloseStatoConnessione"));
  ASSERT_TRUE(scenes::PlayerDriver(g.world()).pressIfReady("btnCloseStatoConnessione"));
  g.wait(0.5);
  EXPECT_TRUE(g.reachable("btnStartGame"));

  // In the play scene the faded background left on takes no tap either.
  Game p;
  p.openPlay();
  p.wait(3.0);  // the menu's button comes once the board is built
  ASSERT_TRUE(p.reachable("btnMenuSetting"));
  p.gui().mostraPanelLoadConnection();
  p.wait(0.5);
  EXPECT_FALSE(p.reachable("btnMenuSetting"));
  p.gui().fineMostraPanelLoadConnection("");
  p.wait(0.5);
  ASSERT_TRUE(p.backgroundActive());
  EXPECT_TRUE(p.reachable("btnMenuSetting"));
}

}  // namespace
