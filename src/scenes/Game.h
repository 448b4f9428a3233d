#pragma once

// The one place that assembles the game: its scenes with the services they run on. The desktop
// game, the headless simulator and the tests all build their world through it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "economy/CatalogoNegozio.h"
#include "online/ImpostazioniOnline.h"
#include "online/ImpostazioniSocial.h"

namespace engine {
class World;
class SettingsStore;
class Analytics;
class Clock;
class Digest;
class MainThreadQueue;
class NetworkReachability;
class HttpClient;
class Store;
class SocialClient;
}  // namespace engine

namespace scenes {

// What the outside world gives the game. What is left empty keeps the world's default: settings
// in memory, analytics dropped, the system clock, no digests, no network, no store, no social network. The
// clients that answer later are made for the world's main-thread queue, on which their answers
// reach the game between frames.
struct GameServices {
  template <class T>
  using MadeFor = std::function<std::unique_ptr<T>(engine::MainThreadQueue&)>;

  std::unique_ptr<engine::SettingsStore> settings;
  std::unique_ptr<engine::Analytics> analytics;
  std::unique_ptr<engine::Clock> clock;
  std::unique_ptr<engine::Digest> digest;
  std::unique_ptr<engine::NetworkReachability> reachability;
  MadeFor<engine::HttpClient> http;
  MadeFor<engine::Store> store;
  MadeFor<engine::SocialClient> social;
};

struct GameConfig {
  // The levels text; the resource "levels" (assets/levels.txt) when absent.
  std::optional<std::string> levelsText;
  std::string levelsName = "assets/levels.txt";  // how messages name where the levels came from
  // The game server's address and salts; none: every request fails as an unreachable server would.
  online::ImpostazioniOnline online;
  // The identifiers the platform's store knows the coin packs by; a pack without one is asked for
  // under its product identifier.
  economy::IdentificativiNegozio storeIds;
  // The social network's objects of the life requests.
  online::ImpostazioniSocial social;
  GameServices services;
};

// Installs the services on the world and registers every scene of the game with the levels text.
void assembleGame(engine::World& world, GameConfig config);

// The levels text the game was assembled with.
const std::string& levelsText(engine::World& world);

// Opens the game on a scene: the start scene, or the play scene with level `level` read into the
// shared values as the start button reads it. False, with "WHERE:LEVEL: reason" or why the scene
// does not exist, when it cannot.
bool openScene(engine::World& world, int scene, int level, std::string& error);

// Stores the progress of a player who has come as far as level `level`: every level before it
// completed with one star, so the level selection opens up to it. Anything else stored stays.
void reachLevel(engine::SettingsStore& settings, int level);

}  // namespace scenes
