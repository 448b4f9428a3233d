#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/HeadlessRuntime.h"
#include "engine/Ref.h"
#include "online/ImpostazioniOnline.h"
#include "online/ImpostazioniSocial.h"
#include "online/SyncManager.h"
#include "scenes/Game.h"
#include "scenes/PlayerDriver.h"
#include "scenes/Replay.h"

namespace actors {
class Player;
}
namespace levels {
class GameManager;
}

namespace scenes {

// One step of a scripted run: a swipe, a wait in game seconds, a power-up, a button pressed or a
// text typed in any scene.
struct SimMove {
  enum class Kind { Up, Down, Left, Right, Wait, Use, Press, Type, Tile, Key, Store };
  Kind kind = Kind::Wait;
  double seconds = 0.0;
  std::string text;    // the token as written
  std::string power;   // Use: the level code of the power-up ("PK", "PL", "PP", "PT")
  std::string target;  // Press: the button's object name; Type: the input field's object name
  std::string typed;   // Type: the text the field gets; Store: the store's answer ("ok", "cancel", "fail")
  int tile = -1;       // Tile: the editor's tile the pointer presses
  char key = 0;        // Key: the key pressed, 'P' or 'L' (the editor's print and show-codes keys)
};

// Reads "up right wait:2.5 use:PK down press:btnGetMoreCoinsOnUI type:inputName=Bob", and the
// editor's "tile:5 key:P key:L", and the shop's "buy:1 store:cancel" (buy:N presses coin pack N, 0
// to 3, of the buy-coins panel; store:ANSWER is the answer of the store's next purchase); nothing and
// a reason for a token it does not know. Tokens are separated by spaces, tabs or commas, so a typed
// text holds none of them.
std::optional<std::vector<SimMove>> parseMoves(std::string_view text, std::string& error);

// A button of an end-of-match panel, pressed once the panel shows: "continue" (win panel),
// "energy" and "close" (lose panel), "retry" and "back" (level-failed panel).
std::optional<std::vector<std::string>> parsePanelPresses(std::string_view text, std::string& error);

struct SimOptions {
  std::string levelsText;
  std::string levelsName = "levels";  // for messages: the file the text came from
  int level = 1;
  std::uint64_t seed = 0;
  float fps = 30.f;
  std::vector<SimMove> moves;
  std::vector<std::string> then;      // panel presses after the end of the match
  double maxSeconds = 300.0;
  // The local date and time at the start, which then advances with game time; the system clock
  // when absent.
  std::optional<std::chrono::system_clock::time_point> clockStart;
  // Where the run's stored settings and analytics go; memory when absent.
  std::function<std::unique_ptr<engine::SettingsStore>()> makeSettings;
  std::function<std::unique_ptr<engine::Analytics>()> makeAnalytics;
  // Start from the start scene and reach the level through its selection and start button (and
  // the tutorial for level 1), as a player does, instead of loading the record directly.
  bool fromStart = false;
  // Open the start scene and stay there: the moves are its button presses, typed texts and waits
  // (the friends, the shop), and the run ends a second after the last.
  bool stayInStart = false;
  // Keep every frame's input and every button the run presses, for recording() to give as a replay.
  bool record = false;

  // The game server's address and salts; without a base URL every request ends as an unreachable
  // server would.
  online::ImpostazioniOnline online;
  // The outside world of an online run: the real clients, or a test's fakes. Each left empty keeps
  // the world's default: no digests, no network reachable, every request failing as "no network".
  std::function<std::unique_ptr<engine::Digest>()> makeDigest;
  std::function<std::unique_ptr<engine::NetworkReachability>()> makeReachability;
  GameServices::MadeFor<engine::HttpClient> makeHttp;
  // The social network's client, and the objects of the life requests; without a client the
  // run has no social network (the login fails).
  GameServices::MadeFor<engine::SocialClient> makeSocial;
  // The in-app store; none: a scripted store, which sells as the store: moves say (ok unless told).
  GameServices::MadeFor<engine::Store> makeStore;
  online::ImpostazioniSocial social;
  // While requests are in flight the run lets this much wall time pass, at most, before it plays
  // the next frame, so a reply that comes within it is handled on the frame after it was sent, as
  // if the server had answered at once: a run against a real server sees what a player waiting for
  // it sees, and is played the same way every time. The bound counts from when requests were first
  // seen in flight, until none is; the client's own limits end an attempt sooner. 0: no wait.
  std::chrono::milliseconds replyWait =
      online::SyncManager::kTempoRichiesta + std::chrono::milliseconds(5'000);
};

// The match on the board of the play scene now: its level and seed, the cheapest way, the energy,
// the result, every tile and enemy.
nlohmann::ordered_json matchState(engine::World& world, int level, std::uint64_t seed);
// The active scene as a player finds it: its name, the match when the play scene is open
// (matchState), every stored setting, the shared values and every widget. The final state of a
// replay, in the window and headless alike.
nlohmann::ordered_json sceneState(engine::World& world, int level, std::uint64_t seed);

// Plays a level headless: loads the record as the start scene would, runs the play scene at a fixed
// frame time, and plays the moves as real one-finger swipes through the touch input, each as soon as
// the character can move again. Then it runs until the end of the match is called, plus 3 s, or the
// time limit.
class MatchSimulation {
 public:
  explicit MatchSimulation(SimOptions options);
  ~MatchSimulation();

  // Reads the level and loads the scene; false with a one-line reason ("FILE:LINE: reason").
  bool load(std::string& error);
  // When loading from the start scene failed because the level selection does not go up to the
  // level on this save: the last level it offers.
  std::optional<int> lastOpenLevel() const { return lastOpenLevel_; }
  // Plays the moves, then runs until the end of the match is called plus 3 s, then the panel
  // presses. False, with the move's position and why, when a swipe can never be made.
  bool run(std::string& error);

  // What happened, as one JSON object.
  nlohmann::ordered_json report() const;
  // The same object as JSON text, written as it is worked out.
  void writeReport(std::ostream& out) const;

  engine::HeadlessRuntime& runtime() { return *rt_; }
  engine::World& world() { return rt_->world(); }
  levels::GameManager* gameManager() const;
  actors::Player* player() const;
  double gameSeconds() const;

  // Plays one swipe now (waiting first until the character can move); true when it made a move.
  bool swipe(SimMove::Kind direction);
  // Runs whole frames for that much game time.
  void wait(double seconds);
  // Waits for the panel button of a press to show, then clicks it; false when it never showed.
  bool press(const std::string& token);
  // Presses the button of the power-up with that level code once it takes taps; false if none does.
  bool usePowerUp(const std::string& code);
  // Clicks the button of that object name in whatever scene is open, once it takes a click, or
  // sets the text of the input field of that name once it takes input; false when it never did
  // within 10 s.
  bool pressButton(const std::string& name);
  bool typeText(const std::string& name, const std::string& text);
  // Waits for the match to start, then walks the cheapest path the game found, one swipe a tile;
  // the swipes made. Enemies may block a tile on the way, and that swipe is refused like any other.
  std::vector<SimMove::Kind> walkCheapestPath();

  // The run so far as a replay (SimOptions::record): its level, seed, settings at load, the input
  // and presses of every frame, and the state it is in now.
  Replay recording() const;
  // Plays a replay on this simulation, built from the replay's options, instead of load() and run().
  bool playBack(const Replay& replay, std::string& error);
  // The state of the run as the report tells it, without the notes of its own steps and of a match
  // whose scene is gone (sceneState): what a replay must reach again.
  nlohmann::ordered_json finalState() const;

 private:
  void frame();
  // Waits in wall time, within replyWait, for the requests in flight to end.
  void awaitReplies();
  void watch();
  // The match with every tile, or with an empty list of tiles in their place.
  nlohmann::ordered_json matchReport() const;
  // The report with an empty list of widgets, and the tiles' list empty while the board is there.
  nlohmann::ordered_json reportFrame() const;
  bool clickWhenReady(std::string buttonName, double seconds);
  bool startFromStartScene(std::string& error);
  void event(nlohmann::ordered_json e);
  bool canMove() const;
  // Runs frames until `ready` holds; false when the match ends or the time runs out first.
  bool waitFor(const std::function<bool()>& ready);
  void apply(const ReplayAction& action);
  void recordAction(ReplayAction action);

  SimOptions options_;
  std::unique_ptr<engine::HeadlessRuntime> rt_;
  PlayerDriver driver_;
  nlohmann::ordered_json events_ = nlohmann::ordered_json::array();
  engine::Ref<actors::Player> watched_;  // the character whose match the events follow
  int lastTile_ = -1;
  int lastCalls_ = 0;
  bool lastDead_ = false;
  std::vector<int> enemyTiles_;
  std::optional<int> lastOpenLevel_;
  nlohmann::ordered_json lastMatch_;  // the play scene as it was last seen after its end was called
  // Since when requests have been in flight, while they are.
  std::optional<std::chrono::steady_clock::time_point> inFlightSince_;
  double pausedSeconds_ = 0.0;  // frame time spent with the world's time standing still
  bool outOfTime() const;
  // Recording (SimOptions::record), from load() on.
  std::optional<ReplayRecorder> recorder_;
};

}  // namespace scenes
