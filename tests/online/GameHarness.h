#pragma once

// The whole game, headless, as the simulator assembles it, online: a scripted game server behind
// the HTTP client, a digest that spells out its input, a network the test switches, analytics in
// memory. Three small levels.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientHarness.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/JSLevel.h"
#include "online/StatusConnectionGUI.h"
#include "scenes/MatchSimulation.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace onlinetest {

inline std::string threeLevels() {
  std::string text;
  for (int i = 1; i <= 3; ++i)
    text += (i > 1 ? "\n" : "") + levels::JSLevel(i, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();
  return text;
}

struct GameOptions {
  bool network = true;
  online::ImpostazioniOnline server = kServer;
};

class Game {
 public:
  // `social`: the social network's client; none: the world's offline one.
  explicit Game(GameOptions options = {}, scenes::GameServices::MadeFor<engine::SocialClient> social = {}) {
    scenes::SimOptions o;
    o.levelsText = threeLevels();
    o.online = options.server;
    o.makeSocial = std::move(social);
    o.makeDigest = [] { return std::make_unique<test_support::BracketDigest>(); };
    o.makeReachability = [this, network = options.network] {
      auto r = std::make_unique<engine::ManualReachability>(network);
      reachability = r.get();
      return r;
    };
    o.makeHttp = [this](engine::MainThreadQueue& q) {
      auto h = std::make_unique<test_support::FakeHttpClient>(q);
      http = h.get();
      return h;
    };
    o.makeAnalytics = [this] {
      auto a = std::make_unique<engine::MemoryAnalytics>();
      analytics = a.get();
      return a;
    };
    sim = std::make_unique<scenes::MatchSimulation>(o);
    // A player who has run the game before, with lives.
    store().setInt("primoAvvio", 1);
    store().setInt("nVite", 5);
  }

  engine::World& world() { return sim->world(); }
  engine::SettingsStore& store() { return world().settings(); }
  std::string& published() { return world().globals<progress::StaticValue>().risOperazioneServer; }

  // Opens the start scene and runs its first frame.
  void openStart() {
    world().loadScene(scenes::kStartSceneNumber);
    frames(1);
  }
  // Opens level 1 in the play scene.
  void openPlay() {
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  void frames(int n) { sim->wait(static_cast<double>(n) * static_cast<double>(sim->runtime().frameTime())); }
  void wait(double seconds) { sim->wait(seconds); }

  online::StatusConnectionGUI& gui() {
    for (engine::GameObject* o : world().allObjects())
      if (auto* g = o->getComponent<online::StatusConnectionGUI>()) return *g;
    throw std::runtime_error("no connection panel in the scene");
  }
  engine::GameObject* object(const std::string& name) {
    for (engine::GameObject* o : world().allObjects())
      if (o->name() == name) return o;
    return nullptr;
  }
  bool activeSelf(const std::string& name) {
    engine::GameObject* o = object(name);
    return o && o->activeSelf();
  }
  std::string text(const std::string& name) {
    engine::GameObject* o = object(name);
    auto* l = o ? o->getComponent<engine::ui::Label>() : nullptr;
    return l ? l->text : "<no label " + name + ">";
  }
  // Whether a tap at the middle of the widget would reach it.
  bool reachable(const std::string& name) {
    engine::GameObject* o = world().find(name);
    auto* rect = o ? o->getComponent<engine::ui::Rect>() : nullptr;
    auto* widget = o ? o->getComponent<engine::ui::Selectable>() : nullptr;
    if (!rect || !widget || !rect->canvas()) return false;
    const engine::Vec2 at = rect->canvas()->canvasToScreen(rect->drawnBox().center());
    return engine::ui::raycast(world(), at).widget == widget;
  }

  // The connection panel as a player sees it once its clips have run: "hidden", "waiting" or
  // "error", or what is wrong with it.
  std::string panelState() {
    engine::GameObject* panel = object("PanelLoadConnection");
    if (!panel) return "no panel";
    const bool loading = activeSelf("imgLoadConnection");
    const bool close = activeSelf("btnCloseStatoConnessione");
    const bool error = activeSelf("PanelErrorConnection");
    auto* icon = object("imgStatusConnection")->getComponent<engine::ui::Image>();
    if (!panel->activeInHierarchy()) return gui().pannelloAttivo() ? "hidden, but marked shown" : "hidden";
    if (!gui().pannelloAttivo()) return "shown, but marked hidden";
    if (loading && !close && !error && icon->sprite == "connection-wait") return "waiting";
    if (!loading && close && error && icon->sprite == "connection-error" &&
        text("lblErrorConnection") == "No Interenet access. Try again later.")
      return "error";
    return std::string("mixed: loading ") + (loading ? "on" : "off") + ", close " + (close ? "on" : "off") + ", error " +
           (error ? "on" : "off") + ", icon " + icon->sprite;
  }
  bool backgroundActive() { return activeSelf("imgBackgroundConnection"); }

  std::unique_ptr<scenes::MatchSimulation> sim;
  test_support::FakeHttpClient* http = nullptr;
  engine::ManualReachability* reachability = nullptr;
  engine::MemoryAnalytics* analytics = nullptr;
};

}  // namespace onlinetest
