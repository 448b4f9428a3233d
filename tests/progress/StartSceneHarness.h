#pragma once

// A headless run of the real start scene (with the real play scene registered beside it), a clock
// set by hand and in-memory settings, and the few looks and clicks a player has.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/JSLevel.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"
#include "scenes/Game.h"
#include "scenes/MatchSimulation.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace starttest {

using namespace std::chrono_literals;

// 2026-12-22 18:20:00 UTC.
inline const engine::Clock::TimePoint kNow = engine::Clock::TimePoint{} + std::chrono::seconds(1'797'963'600);

// A 2 x 2 level: up then right is the cheap way (cost 6, three stars with bonus 40), right then up
// the dear one (cost 8, one star).
inline std::string smallLevel(int number) {
  return levels::JSLevel(number, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();
}

// Levels 1..count, one record per line, no final line feed.
inline std::string levelsText(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + smallLevel(i);
  return text;
}

class StartHarness {
 public:
  explicit StartHarness(std::string levels = levelsText(3), std::uint64_t seed = 0) {
    scenes::SimOptions o;
    o.levelsText = levels;
    o.seed = seed;
    sim = std::make_unique<scenes::MatchSimulation>(o);
    assemble(std::move(levels));
  }
  // The start scene with the game's own levels text, read from the resources.
  struct FromResources {};
  explicit StartHarness(FromResources) {
    sim = std::make_unique<scenes::MatchSimulation>(scenes::SimOptions{});
    assemble(std::nullopt);
  }

  // The game as the program assembles it, on a clock set by hand.
  void assemble(std::optional<std::string> levels) {
    scenes::GameConfig config;
    config.levelsText = std::move(levels);
    auto c = std::make_unique<engine::ManualClock>(kNow);
    clock = c.get();
    config.services.clock = std::move(c);
    scenes::assembleGame(world(), std::move(config));
  }

  engine::World& world() { return sim->world(); }
  engine::SettingsStore& store() { return world().settings(); }
  progress::StaticValue& sv() { return world().globals<progress::StaticValue>(); }

  // A player who has run the game before (no first-run grant) with this stock and moment.
  void given(int lives, std::optional<std::chrono::seconds> momentAgo = std::nullopt, std::string progress = "0-") {
    progress::StatoSalvato s(store());
    store().setInt("primoAvvio", 1);
    s.setVite(lives);
    if (momentAgo) s.setTimeUltimaVitaUsata(clock->now() - *momentAgo);
    s.setStatusLVL(progress);
  }

  // Loads the start scene and lets its panels settle.
  void open(double seconds = 1.0) {
    world().loadScene(scenes::kStartSceneNumber);
    wait(seconds);
  }
  void wait(double seconds) { sim->wait(seconds); }

  // Any object of the scene by name, active or not.
  engine::GameObject* object(const std::string& name) {
    for (engine::GameObject* o : world().allObjects())
      if (o->name() == name) return o;
    return nullptr;
  }
  // On screen and taking input: active, and not on its way out.
  bool shown(const std::string& name) {
    engine::GameObject* o = object(name);
    return o && o->activeInHierarchy() && engine::ui::acceptsInputInHierarchy(*o);
  }
  std::string text(const std::string& name) {
    engine::GameObject* o = object(name);
    auto* l = o ? o->getComponent<engine::ui::Label>() : nullptr;
    return l ? l->text : "<no label " + name + ">";
  }
  engine::ui::Button* button(const std::string& name) {
    engine::GameObject* o = object(name);
    return o ? o->getComponent<engine::ui::Button>() : nullptr;
  }
  // A tap at the middle of the element as drawn: true when that element's widget took it.
  bool click(const std::string& name) {
    auto [widget, at] = target(name);
    return widget && engine::ui::clickAt(world(), at) == widget;
  }
  // Whether a tap there would reach the widget (it is on screen, on top and takes input), without
  // tapping: a refused tap could land on whatever covers the widget.
  bool reachable(const std::string& name) {
    auto [widget, at] = target(name);
    return widget && engine::ui::raycast(world(), at).widget == widget;
  }
  // The colours of the three stars of the level selection: 'w' white, 'b' black, '?' other.
  std::string stars() {
    std::string out;
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* o = object("imgStar" + std::to_string(i));
      auto* img = o ? o->getComponent<engine::ui::Image>() : nullptr;
      out += !img ? '-' : img->color == engine::Color::white() ? 'w' : img->color == engine::Color::black() ? 'b' : '?';
    }
    return out;
  }
  // Which stars play the new-star animation, as "01" for the first two.
  std::string starsAnimating() {
    std::string out;
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* o = object("imgStar" + std::to_string(i));
      auto* a = o ? o->getComponent<engine::ui::UiAnimation>() : nullptr;
      if (a && a->isPlaying()) out += static_cast<char>('0' + i);
    }
    return out;
  }

  std::unique_ptr<scenes::MatchSimulation> sim;
  engine::ManualClock* clock = nullptr;

 private:
  std::pair<engine::ui::Selectable*, engine::Vec2> target(const std::string& name) {
    engine::GameObject* o = world().find(name);
    auto* rect = o ? o->getComponent<engine::ui::Rect>() : nullptr;
    auto* widget = o ? o->getComponent<engine::ui::Selectable>() : nullptr;
    if (!rect || !widget || !rect->canvas()) return {nullptr, engine::Vec2(0.f)};
    return {widget, rect->canvas()->canvasToScreen(rect->drawnBox().center())};
  }
};

}  // namespace starttest
