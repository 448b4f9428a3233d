// The player driver plays the play scene as a player who knows the cheapest way; the desktop
// game's autoplay and the simulator both go through it.

#include <gtest/gtest.h>

#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "progress/StaticValue.h"
#include "scenes/MatchSimulation.h"
#include "scenes/PlayerDriver.h"

namespace {

using scenes::Swipe;

// A 3 x 3 board whose cheapest way runs from tile 0 right to 3, up to 4 and 5, right to 8:
//   column:  0 1 2
//   row 0:   S 9 9
//   row 1:   1 1 1
//   row 2:   9 9 D
scenes::SimOptions board() {
  scenes::SimOptions o;
  o.levelsText = levels::JSLevel(1, 9, "S-V-0,V-9,V-9,V-1,V-1,V-1,V-9,V-9,D-V-1", 50, 0.f, "", "", "").toJson();
  return o;
}

TEST(PlayerDriver, TellsTheCheapestWayAsSwipesAndTheNextOneFromWhereTheCharacterStands) {
  scenes::MatchSimulation sim(board());
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  scenes::PlayerDriver driver(sim.world());
  EXPECT_TRUE(driver.cheapestSwipes().empty()) << "before the solver has run";
  EXPECT_FALSE(driver.canMove());
  sim.wait(3.6);
  ASSERT_TRUE(driver.canMove());
  EXPECT_EQ(driver.cheapestTiles(), (std::vector<int>{0, 3, 4, 5, 8}));
  EXPECT_EQ(driver.cheapestSwipes(), (std::vector<Swipe>{Swipe::Right, Swipe::Up, Swipe::Up, Swipe::Right}));
  EXPECT_EQ(driver.nextCheapestSwipe(), Swipe::Right);

  ASSERT_TRUE(sim.swipe(scenes::SimMove::Kind::Right));
  EXPECT_FALSE(driver.canMove()) << "the character is walking";
  sim.wait(1.0);
  EXPECT_EQ(driver.nextCheapestSwipe(), Swipe::Up) << "from tile 3";
  // Off the way (tile 6 after a swipe right), the driver has no step to offer.
  ASSERT_TRUE(sim.swipe(scenes::SimMove::Kind::Right));
  sim.wait(1.0);
  EXPECT_EQ(sim.player()->piastrellaAttuale->idPiastrella, 6);
  EXPECT_EQ(driver.nextCheapestSwipe(), std::nullopt);

  // A panel that blocks moves stops the driver too.
  sim.world().globals<progress::StaticValue>().bloccaMossePlayer = true;
  EXPECT_FALSE(driver.canMove());
}

TEST(PlayerDriver, PressesAButtonOnlyWhenItIsShownTakesClicksAndNoPanelMovesIt) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  w.registerScene(0, "ui", [](engine::World& world) {
    auto& canvas = engine::ui::makeCanvas(world, "Canvas");
    auto& panel = engine::ui::makePanel(canvas.gameObject(), "Panel");
    panel.gameObject().addComponent<engine::ui::UiAnimation>().addClip(engine::ui::showClip("Show"));
    engine::ui::makeButton(panel.gameObject(), "btnGo", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f}, "GO");
  });
  w.loadScene(0);
  rt.stepFrame();
  scenes::PlayerDriver driver(w);
  auto& button = *w.find("btnGo")->getComponent<engine::ui::Button>();
  int clicks = 0;
  button.addClickHandler([&clicks] { ++clicks; });

  EXPECT_FALSE(driver.pressIfReady("btnNowhere"));
  button.interactable = false;
  EXPECT_FALSE(driver.pressIfReady("btnGo"));
  button.interactable = true;
  engine::GameObject& panel = *w.find("Panel");
  panel.setActive(false);
  EXPECT_FALSE(driver.pressIfReady("btnGo")) << "a hidden panel's button";
  panel.setActive(true);
  auto& anim = *panel.getComponent<engine::ui::UiAnimation>();
  anim.play("Show");
  ASSERT_TRUE(anim.isPlaying());
  EXPECT_FALSE(driver.pressIfReady("btnGo")) << "while its panel slides in";
  for (int i = 0; i < 60 && anim.isPlaying(); ++i) rt.stepFrame();
  EXPECT_TRUE(driver.pressIfReady("btnGo"));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
