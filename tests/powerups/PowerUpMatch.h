// A match on the real play scene with the power-up buttons at hand: stocks stored before the scene
// starts, buttons pressed by a tap at their centre through the pointer hit testing, the way a
// player's finger would.

#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "powerups/GestPanelBuyPowerUp.h"
#include "powerups/PosizionaPowerUp.h"
#include "powerups/PowerUp.h"
#include "progress/StaticValue.h"
#include "scenes/MatchSimulation.h"

namespace powerups_test {

// 3 x 3, tiles 0 1 2 along +z (a swipe up goes from 0 to 1), then 3 4 5, then 6 7 8 along +x.
inline constexpr const char* kBoard = "S-V-0,V-7,V-1,V-4,V-9,V-3,V-2,V-5,D-V-6";
inline constexpr int kLevel = 7;

inline levels::JSLevel livello(std::string powerUp, std::string enemies = "", float timeToMove = 0.f,
                               std::string extra = "") {
  return levels::JSLevel(kLevel, 9, kBoard, 30, timeToMove, std::move(enemies), std::move(extra), std::move(powerUp));
}

struct PowerUpMatch {
  std::unique_ptr<scenes::MatchSimulation> sim;

  explicit PowerUpMatch(const levels::JSLevel& level, const std::map<std::string, int>& stocks = {}) {
    scenes::SimOptions o;
    o.levelsText = level.toJson();
    sim = std::make_unique<scenes::MatchSimulation>(o);
    for (const auto& [key, n] : stocks) sim->world().settings().setInt(key, n);
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }

  engine::World& world() { return sim->world(); }
  levels::GameManager& gm() { return *sim->gameManager(); }
  actors::Player& player() { return *sim->player(); }
  levels::Piastrella* tile(int i) { return gm().piastrellaAt(i); }
  progress::StaticValue& sv() { return world().globals<progress::StaticValue>(); }
  engine::MemoryAnalytics& analytics() { return dynamic_cast<engine::MemoryAnalytics&>(world().analytics()); }
  int stock(const std::string& key) { return world().settings().getInt(key, -1); }

  // Runs until that many seconds after the scene was loaded.
  void until(double t) { sim->wait(t - sim->gameSeconds()); }
  void frame() { sim->wait(sim->runtime().frameTime()); }
  double now() { return world().time().timeSinceSceneLoad(); }

  powerups::PosizionaPowerUp& panel() {
    for (auto* o : world().allObjects())
      if (auto* p = o->getComponent<powerups::PosizionaPowerUp>()) return *p;
    throw std::runtime_error("no power-up panel in the scene");
  }
  engine::GameObject& button(std::size_t i) { return *panel().listaPowerUp.at(i); }
  powerups::PowerUp& powerUp(std::size_t i) { return *button(i).getComponent<powerups::PowerUp>(); }
  std::string shownStock(std::size_t i) {
    return button(i).findChild("lblPowerQuant")->getComponent<engine::ui::Label>()->text;
  }

  // A tap at the centre of an element: returns the widget that took it, if any.
  engine::ui::Selectable* tap(engine::GameObject& element) {
    auto* rect = element.getComponent<engine::ui::Rect>();
    const engine::Vec2 screen = rect->canvas()->canvasToScreen(rect->drawnBox().center());
    return engine::ui::clickAt(world(), screen);
  }
  // True when the tap reached the power-up button.
  bool press(std::size_t i) { return tap(button(i)) == button(i).getComponent<engine::ui::Button>(); }

  engine::GameObject& buyPanelObject() {
    for (auto* o : world().allObjects())
      if (o->compareTag("PanelBuyPowerUp")) return *o;
    throw std::runtime_error("no buy-power-up panel in the scene");
  }
  powerups::GestPanelBuyPowerUp& buyPanel() { return *buyPanelObject().getComponent<powerups::GestPanelBuyPowerUp>(); }
  engine::GameObject& inBuyPanel(const char* name) { return *buyPanelObject().findChild(name); }
  std::string buyText(const char* name) { return inBuyPanel(name).getComponent<engine::ui::Label>()->text; }

  // A real one-finger swipe up through the touch input, made whatever the character may do; true
  // when the character set off.
  bool rawSwipeUp() {
    engine::Vec2 at{360.f, 640.f};
    const engine::Vec2 step{0.f, 20.f};
    auto touch = [&](engine::TouchPhase phase, engine::Vec2 delta) {
      engine::InputFrame in;
      in.touches.push_back({0, phase, at, delta});
      sim->runtime().setNextInput(std::move(in));
      sim->runtime().stepFrame();
    };
    touch(engine::TouchPhase::Began, {0.f, 0.f});
    bool moved = false;
    for (int i = 0; i < 12; ++i) {
      at += step;
      touch(engine::TouchPhase::Moved, step);
      moved = moved || !player().puoiMuoverti;
    }
    touch(engine::TouchPhase::Ended, {0.f, 0.f});
    return moved;
  }
};

}  // namespace powerups_test
