/*
 * Plays the game without a window from a script of moves and describes the outcome as JSON. load()
 * opens the start or play scene, run() carries out the moves by pressing widgets and feeding
 * touches, and report() or writeReport() tells how things stand. Time passes only through frame(),
 * which waits for network replies, steps the runtime, hands the frame to the recorder and then
 * looks for events worth noting. Presses and typed texts are recorded as actions beside the input,
 * so playBack() can repeat a run frame by frame.
 */
#include "scenes/MatchSimulation.h"

#include <cmath>
#include <cstdlib>
#include <thread>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/ScriptedStore.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "levels/WeightCode.h"
#include "match/GameOverManager.h"
#include "online/CreditiInSospeso.h"
#include "progress/StatoSalvato.h"
#include "online/SocialManager.h"
#include "progress/StaticValue.h"
#include "powerups/PowerUp.h"
#include "powerups/enPowerUp.h"
#include "progress/LevelManager.h"
#include "scenes/Game.h"
#include "scenes/GameTimeClock.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace scenes {

using nlohmann::ordered_json;

// Splits the text at spaces, commas and tabs, so "up, wait:2" gives two moves and a typed text
// cannot hold any of these characters. The first bad token discards the whole script with its
// reason in `error`; a text without tokens is a valid, empty script.
std::optional<std::vector<SimMove>> parseMoves(std::string_view text, std::string& error) {
  std::vector<SimMove> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t') ++j;
    // Only separators were left, as after a trailing comma.
    if (j == i) break;
    const std::string token(text.substr(i, j - i));
    i = j;
    SimMove m;
    m.text = token;
    if (token == "up") m.kind = SimMove::Kind::Up;
    else if (token == "down") m.kind = SimMove::Kind::Down;
    else if (token == "left") m.kind = SimMove::Kind::Left;
    else if (token == "right") m.kind = SimMove::Kind::Right;
    else if (token.rfind("use:", 0) == 0) {
      m.kind = SimMove::Kind::Use;
      m.power = token.substr(4);
      if (m.power != "PK" && m.power != "PL" && m.power != "PP" && m.power != "PT") {
        error = "bad power-up \"" + token + "\" (use:PK, use:PL, use:PP, use:PT)";
        return std::nullopt;
      }
    } else if (token.rfind("press:", 0) == 0) {
      m.kind = SimMove::Kind::Press;
      m.target = token.substr(6);
      if (m.target.empty()) {
        error = "bad press \"" + token + "\": give the button's object name, as in press:btnStartGame";
        return std::nullopt;
      }
    } else if (token.rfind("type:", 0) == 0) {
      m.kind = SimMove::Kind::Type;
      const std::string rest = token.substr(5);
      // The first '=' splits name and text, so "type:a=b=c" puts "b=c" into field "a". An empty
      // text is accepted and clears the field; an empty name is not.
      const auto eq = rest.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "bad type \"" + token + "\": give the field's object name and the text, as in type:inputName=Bob";
        return std::nullopt;
      }
      m.target = rest.substr(0, eq);
      m.typed = rest.substr(eq + 1);
    } else if (token.rfind("tile:", 0) == 0) {
      m.kind = SimMove::Kind::Tile;
      const auto n = levels::parseDecimal(std::string_view(token).substr(5));
      if (!n || *n < 0) {
        error = "bad tile \"" + token + "\": give the tile's number from 0, as in tile:5";
        return std::nullopt;
      }
      m.tile = *n;
    } else if (token.rfind("key:", 0) == 0) {
      m.kind = SimMove::Kind::Key;
      const std::string k = token.substr(4);
      if (k != "P" && k != "L") {
        error = "bad key \"" + token + "\" (key:P prints the level, key:L shows the codes)";
        return std::nullopt;
      }
      m.key = k[0];
    } else if (token.rfind("buy:", 0) == 0) {
      const std::string n = token.substr(4);
      if (n.size() != 1 || n[0] < '0' || n[0] > '3') {
        error = "bad buy \"" + token + "\": give the coin pack's position, 0 to 3, as in buy:1";
        return std::nullopt;
      }
      m.kind = SimMove::Kind::Press;
      // Packs count from 0 and their buttons from 1, so buy:1 becomes a press of btnBuy2 and run()
      // needs no case of its own for buying.
      m.target = "btnBuy" + std::to_string(n[0] - '0' + 1);
    } else if (token.rfind("store:", 0) == 0) {
      m.kind = SimMove::Kind::Store;
      m.typed = token.substr(6);
      if (m.typed != "ok" && m.typed != "cancel" && m.typed != "fail") {
        error = "bad store answer \"" + token + "\" (store:ok, store:cancel, store:fail)";
        return std::nullopt;
      }
    } else if (token.rfind("wait:", 0) == 0) {
      char* end = nullptr;
      const std::string number = token.substr(5);
      m.kind = SimMove::Kind::Wait;
      m.seconds = std::strtod(number.c_str(), &end);
      // strtod also accepts "inf" and "nan" and stops quietly at trailing characters. The end
      // check refuses "2.5s", the negated comparison refuses NaN along with negative numbers, and
      // isfinite refuses infinity, which would have no frame count.
      if (number.empty() || *end != '\0' || !(m.seconds >= 0.0) || !std::isfinite(m.seconds)) {
        error = "bad wait \"" + token + "\": give the seconds, as in wait:2.5";
        return std::nullopt;
      }
    } else {
      error = "unknown move \"" + token + "\" (up, down, left, right, wait:SECONDS, use:PK, press:NAME, type:NAME=TEXT, tile:N, key:P, key:L, buy:N, store:ANSWER)";
      return std::nullopt;
    }
    out.push_back(std::move(m));
  }
  return out;
}

namespace {

SimMove::Kind moveKind(Swipe s) {
  switch (s) {
    case Swipe::Up: return SimMove::Kind::Up;
    case Swipe::Down: return SimMove::Kind::Down;
    case Swipe::Left: return SimMove::Kind::Left;
    case Swipe::Right: return SimMove::Kind::Right;
  }
  // Reached only by a value outside the four swipes; waiting is the harmless answer.
  return SimMove::Kind::Wait;
}

// Gives nothing for a kind that is no swipe. These kinds are listed without a default, so a
// compiler that checks switches can point out a kind added later.
std::optional<Swipe> swipeOf(SimMove::Kind k) {
  switch (k) {
    case SimMove::Kind::Up: return Swipe::Up;
    case SimMove::Kind::Down: return Swipe::Down;
    case SimMove::Kind::Left: return Swipe::Left;
    case SimMove::Kind::Right: return Swipe::Right;
    case SimMove::Kind::Wait:
    case SimMove::Kind::Use:
    case SimMove::Kind::Press:
    case SimMove::Kind::Type:
    case SimMove::Kind::Tile:
    case SimMove::Kind::Key:
    case SimMove::Kind::Store: break;
  }
  return std::nullopt;
}

// Script word on the left, object name in the scene on the right. parsePanelPresses checks words
// against the left side and press() looks up the right side; a new entry also belongs in the list
// that the parser's error message spells out.
const std::vector<std::pair<std::string, std::string>> kPanelButtons = {
    {"continue", "btnWinPanelContinue"}, {"energy", "btnLosePanelGetEnergy"}, {"close", "btnLosePanelClose"},
    {"retry", "btnRetryLevel"},          {"back", "btnLevelFailedClose"},
};

}  // namespace

// Separates at spaces and commas only. It keeps the script words, not the object names, because
// press() translates them itself and writes the word into the event.
std::optional<std::vector<std::string>> parsePanelPresses(std::string_view text, std::string& error) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',') ++j;
    if (j == i) break;
    const std::string token(text.substr(i, j - i));
    i = j;
    bool known = false;
    for (const auto& [name, button] : kPanelButtons) known |= name == token;
    if (!known) {
      error = "unknown panel button \"" + token + "\" (continue, energy, close, retry, back)";
      return std::nullopt;
    }
    out.push_back(token);
  }
  return out;
}

// An fps of zero or less becomes 30. load() writes the same fallback into the recording's header,
// and the two have to agree for a replay to step by the same frame time.
MatchSimulation::MatchSimulation(SimOptions options)
    : options_(std::move(options)),
      rt_(std::make_unique<engine::HeadlessRuntime>(
          engine::HeadlessRuntime::Options{1.f / (options_.fps > 0.f ? options_.fps : 30.f), options_.seed})),
      driver_(rt_->world()) {
  // Assembled at once, so that what a caller stores before load() lands in the run's own settings.
  engine::World& w = world();
  GameConfig config;
  config.levelsText = options_.levelsText;
  config.levelsName = options_.levelsName;
  if (options_.makeSettings) config.services.settings = options_.makeSettings();
  if (options_.makeAnalytics) config.services.analytics = options_.makeAnalytics();
  // A recorded run keeps a clock of its own from the moment it began, to whole seconds, so that its
  // replay sees the same times.
  if (options_.record && !options_.clockStart)
    options_.clockStart = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  // The clock keeps a pointer to this world's time, so it must not be given to anything that
  // outlives the world.
  if (options_.clockStart) config.services.clock = std::make_unique<GameTimeClock>(*options_.clockStart, w.time());
  config.online = options_.online;
  if (options_.makeDigest) config.services.digest = options_.makeDigest();
  if (options_.makeReachability) config.services.reachability = options_.makeReachability();
  config.services.http = options_.makeHttp;
  config.services.social = options_.makeSocial;
  config.services.store = options_.makeStore;
  // A run without a store of its own gets the scripted one, which is the only kind that run()
  // accepts for store: moves.
  if (!config.services.store)
    config.services.store = [](engine::MainThreadQueue& q) -> std::unique_ptr<engine::Store> {
      return std::make_unique<engine::ScriptedStore>(q);
    };
  config.social = options_.social;
  assembleGame(w, std::move(config));
}

MatchSimulation::~MatchSimulation() = default;

// Opens one of three beginnings: the start scene to stay in, the start scene followed by the way
// to the level, or the play scene directly. The first two options are tested in that order, so
// stayInStart wins when both are set.
bool MatchSimulation::load(std::string& error) {
  engine::World& w = world();
  if (options_.record) {
    Replay header;
    header.levelsText = options_.levelsText;
    header.levelsName = options_.levelsName;
    header.level = options_.level;
    header.fromStart = options_.fromStart;
    header.seed = options_.seed;
    header.fps = options_.fps > 0.f ? options_.fps : 30.f;
    header.clockStart = options_.clockStart.value_or(std::chrono::system_clock::time_point{});
    // Taken before any scene opens, because a scene may change the settings. It includes what the
    // caller stored after construction, and a replay has to begin from the same values.
    header.settings = storedSettingsOf(w.settings());
    recorder_.emplace(std::move(header));
  }
  if (options_.stayInStart) {
    if (!openScene(w, kStartSceneNumber, options_.level, error)) return false;
    frame();
    return true;
  }
  if (options_.fromStart) {
    // Read here only to check it: a level missing from the text is reported with the reader's
    // reason at once, and not after paging as a level that the selection cannot reach.
    const levels::LevelReadResult r = levels::JSLevelFileReader().leggi(options_.levelsText, options_.level);
    if (!r.level) {
      error = options_.levelsName + ":" + std::to_string(options_.level) + ": " + r.reason;
      return false;
    }
    return startFromStartScene(error);
  }
  if (!openScene(w, kPlaySceneNumber, options_.level, error)) return false;
  frame();  // the first frame builds the board
  return true;
}

levels::GameManager* MatchSimulation::gameManager() const { return driver_.gameManager(); }

actors::Player* MatchSimulation::player() const { return driver_.player(); }

// Counts from the load of the current scene, so the times in events_ start again when a scene
// changes.
double MatchSimulation::gameSeconds() const { return rt_->world().time().timeSinceSceneLoad(); }

// The time goes in first because ordered_json keeps the order of insertion, and it is rounded to
// milliseconds: 1.23456 becomes 1.235.
void MatchSimulation::event(ordered_json e) {
  ordered_json full;
  full["t"] = std::round(gameSeconds() * 1000.0) / 1000.0;
  for (auto& [k, v] : e.items()) full[k] = v;
  events_.push_back(std::move(full));
}

// Runs one frame, and the order matters. Replies are awaited before the step so that the step can
// deliver them, and watch() comes last so that it sees the finished frame.
void MatchSimulation::frame() {
  awaitReplies();
  // Frames of a paused match (time scale 0) count toward the time limit too, or a run left paused
  // would never end.
  if (world().timeScale() == 0.f) pausedSeconds_ += static_cast<double>(rt_->frameTime());
  // Read before the step, so it is the index of the frame about to run, the same count from 0 that
  // playBack() compares with.
  const std::uint64_t at = rt_->framesRun();
  rt_->stepFrame();
  if (recorder_) recorder_->frameRan(at, world().input().frame());
  watch();
}

// The time in the scene and the paused time are added, since game time stands still in a paused
// match. gameSeconds() begins again with each scene, while the paused seconds are kept.
bool MatchSimulation::outOfTime() const { return gameSeconds() + pausedSeconds_ >= options_.maxSeconds; }

// Without a recorder this is an empty Replay. Otherwise the recorder is given the number of frames
// run and the scene's state now, which a replay can be compared with.
Replay MatchSimulation::recording() const {
  return recorder_ ? recorder_->finish(rt_->framesRun(), finalState()) : Replay{};
}

// Opens the first scene directly and does not page to the level itself, since the recorded actions
// and input do that. With entries for frames 3 and 7 of 10, all ten frames run and only those two
// receive anything. The entries have to be in ascending order: one whose frame has already passed
// would never match, and would hold up those after it.
bool MatchSimulation::playBack(const Replay& replay, std::string& error) {
  if (!openScene(world(), replay.fromStart ? kStartSceneNumber : kPlaySceneNumber, replay.level, error)) return false;
  std::size_t next = 0;
  std::optional<std::array<int, 2>> screen;
  for (std::uint64_t f = 0; f < replay.frameCount; ++f) {
    if (next < replay.frames.size() && replay.frames[next].frame == f) {
      const ReplayFrame& recorded = replay.frames[next++];
      // A size holds until a later entry brings another, so the canvases keep it during frames
      // that recorded nothing.
      if (recorded.screen) screen = recorded.screen;
      // The actions come ahead of the frame's step, as they did when they were recorded.
      for (const ReplayAction& a : recorded.actions) apply(a);
      rt_->setNextInput(recorded.input);
    }
    // The window sizes its canvases before every frame (a scene loaded in the last one has its own).
    if (screen)
      for (engine::ui::Canvas* c : world().findComponents<engine::ui::Canvas>())
        c->screenSize = engine::Vec2(static_cast<float>((*screen)[0]), static_cast<float>((*screen)[1]));
    frame();
  }
  return true;
}

// Does nothing in a run that is not recorded, so callers need not ask.
void MatchSimulation::recordAction(ReplayAction a) {
  if (recorder_) recorder_->action(std::move(a));
}

// Repeats a recorded action at once, without the waiting of the live methods: the recording
// already places it in the frame where it took effect. An object or component that is no longer
// found is passed over.
void MatchSimulation::apply(const ReplayAction& a) {
  engine::World& w = world();
  switch (a.kind) {
    case ReplayAction::Kind::Click:
      if (engine::GameObject* o = w.find(a.name))
        if (auto* button = o->getComponent<engine::ui::Button>()) button->click();
      break;
    case ReplayAction::Kind::Use: {
      // An unknown code gives no kind, and then nothing is clicked.
      const auto kind = powerups::powerUpDaCodice(a.name);
      for (auto* p : w.findComponents<powerups::PowerUp>())
        if (kind && p->tipoPowerUp == *kind && p->button()) {
          p->button()->click();
          // Leaves the loop, not the switch, so one recorded use is one click even when several
          // objects carry the same kind.
          break;
        }
      break;
    }
    case ReplayAction::Kind::Type:
      if (engine::GameObject* o = w.find(a.name))
        if (auto* field = o->getComponent<engine::ui::InputField>()) field->setText(a.text);
      break;
  }
}

// Holds the next frame back in real time while requests are under way, so that a fast headless run
// does not outpace the network. The wait is counted from the first frame that found a request
// pending, not anew for each frame: with a replyWait of 2 s a silent server delays the run by 2 s
// once, and later frames go on without waiting until nothing is pending and the count is reset.
void MatchSimulation::awaitReplies() {
  engine::HttpClient& http = world().http();
  engine::SocialClient& social = world().social();
  const auto pending = [&] { return http.inFlight() + social.inFlight(); };
  if (pending() == 0) {
    inFlightSince_.reset();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!inFlightSince_) inFlightSince_ = now;
  const auto until = *inFlightSince_ + options_.replyWait;
  // The world polls its services once a frame; between frames the client is polled here, so one
  // driven by polling moves its transfers on too. What ends is handled at the next frame's drain.
  while (pending() > 0 && std::chrono::steady_clock::now() < until) {
    http.poll();
    social.poll();
    // Skips the sleep when this poll brought the last reply.
    if (pending() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Notes what a player would notice after each frame: landings, enemies stepping, death, the end.
void MatchSimulation::watch() {
  // There is no character outside a match; what was noted so far stays as it is.
  actors::Player* p = player();
  if (!p) return;
  // A retry loads the play scene again with a new character: its match is watched from scratch.
  if (watched_.get() != p) {
    watched_ = p;
    // -1 stands for no tile, so the first tile of a new character is reported as a landing.
    lastTile_ = -1;
    lastCalls_ = 0;
    lastDead_ = false;
    enemyTiles_.clear();
  }
  // Leaving the board counts as a change too: from tile 5 to none writes a "land" event with tile
  // -1.
  const int tile = p->piastrellaAttuale ? p->piastrellaAttuale->idPiastrella : -1;
  if (tile != lastTile_) {
    event({{"type", "land"}, {"tile", tile}, {"weight", p->pesoUltimaPiastrella}, {"energia", p->energia}});
    lastTile_ = tile;
  }
  // Enemies already known keep their last tile and added ones start at -1, so a newcomer gets its
  // event once it stands on a tile.
  enemyTiles_.resize(p->lstEnemy.size(), -1);
  for (std::size_t i = 0; i < p->lstEnemy.size(); ++i) {
    auto* e = p->lstEnemy[i] ? p->lstEnemy[i]->getComponent<actors::Enemy>() : nullptr;
    const int et = e && e->piastrellaAttuale ? e->piastrellaAttuale->idPiastrella : -1;
    if (et != enemyTiles_[i]) {
      event({{"type", "enemy"}, {"index", i}, {"kind", std::string(1, e ? e->kind() : '?')}, {"tile", et}});
      enemyTiles_[i] = et;
    }
  }
  // Only the change to dead writes an event, not each frame spent dead.
  if (p->invocaGameOver && !lastDead_) event({{"type", "death"}});
  lastDead_ = p->invocaGameOver;
  // A counter is compared, not a flag, so another call in the same match is noted as well.
  if (p->chiamateGameOver() != lastCalls_) {
    event({{"type", "gameOver"}, {"stars", p->ultimeStelle()}, {"energia", p->energia}});
    lastCalls_ = p->chiamateGameOver();
  }
  // After the end the scene may be left at any frame: keep how the board last looked.
  if (lastCalls_ > 0) lastMatch_ = matchReport();
}

// Tries once per frame until the button takes a click, and gives up after about the given time; 3
// s at 30 fps is about 90 tries. The frame after the click still runs, so the caller finds the
// click's effect in the world.
bool MatchSimulation::clickWhenReady(std::string buttonName, double seconds) {
  // By value: the button, and the name it carries, may be gone after the frames run here.
  for (int i = 0; i < static_cast<int>(seconds / static_cast<double>(rt_->frameTime())); ++i) {
    const bool clicked = driver_.pressIfReady(buttonName);
    // Recorded before the frame runs, so the action belongs to that frame and playBack() applies
    // it ahead of the same step.
    if (clicked) recordAction({ReplayAction::Kind::Click, buttonName, {}});
    frame();
    if (clicked) return true;
  }
  return false;
}

// Goes the way of a player from the start scene: pages to the level, presses start and clicks
// through the tutorial. It returns true once the play scene runs, and also when the start scene
// keeps the player; false means that the way there could not be made.
bool MatchSimulation::startFromStartScene(std::string& error) {
  if (!openScene(world(), kStartSceneNumber, options_.level, error)) return false;
  frame();
  auto* selection = world().findComponent<progress::LevelManager>();
  if (!selection) {
    error = options_.levelsName + ": the start scene has no level selection";
    return false;
  }
  // Page to the level as a player does.
  for (int guard = 0; guard < 10000 && selection->lvlSelezionato() != options_.level; ++guard) {
    // The direction is chosen anew at each page: from level 3 to level 5 it presses btnAvanti
    // twice. The guard ends the paging if the selection never arrives.
    const bool forward = selection->lvlSelezionato() < options_.level;
    if (!clickWhenReady(forward ? "btnAvanti" : "btnIndietro", 3.0)) {
      // Being stuck on the way forward shows how far the selection is open, so that level is kept;
      // being stuck on the way back says nothing about it.
      if (forward) lastOpenLevel_ = selection->lvlSelezionato();
      error = options_.levelsName + ":" + std::to_string(options_.level) + ": the level selection cannot reach level " +
              std::to_string(options_.level) + " (it stops at " + std::to_string(selection->lvlSelezionato()) + ")";
      return false;
    }
  }
  event({{"type", "select"}, {"level", selection->lvlSelezionato()}});
  if (!clickWhenReady("btnStartGame", 5.0)) {
    error = options_.levelsName + ": the start button never took a tap";
    return false;
  }
  event({{"type", "press"}, {"button", "start"}});
  // Through the tutorial pages, if they come, until the play scene runs.
  for (int i = 0; i < static_cast<int>(10.0 / static_cast<double>(rt_->frameTime())); ++i) {
    if (world().activeSceneName() == kPlaySceneName) return true;
    // A page that is not in the scene costs no time, since find() gives null before any waiting.
    // One that is there gets up to 1 s to take its click, and those frames do not count against
    // the loop's 10 s.
    for (int page = 1; page <= 9; ++page) {
      engine::GameObject* o = world().find("btnContinueTutorial" + std::to_string(page));
      if (o && clickWhenReady(o->name(), 1.0)) event({{"type", "press"}, {"button", "tutorial" + std::to_string(page)}});
    }
    frame();
  }
  // The start scene kept the player: the report says why on the screen.
  event({{"type", "refused"}, {"scene", world().activeSceneName()}});
  // Staying in the start scene is not a failure of the load, so run() can still be called and the
  // report made.
  return true;
}

// Presses the first button of this kind that is interactable, within about 5 s, and tells whether
// the power-up acted. The outcome of the wait for the match is not checked: if the match cannot
// begin, the tries below still run and end in an event with "shown" false. An unknown code ends
// the same way.
bool MatchSimulation::usePowerUp(const std::string& code) {
  // A power-up acts on the match: its press waits, as a player's would, until the match has begun.
  waitFor([this] { return driver_.matchStarted(); });
  const auto kind = powerups::powerUpDaCodice(code);
  for (int i = 0; i < static_cast<int>(5.0 / static_cast<double>(rt_->frameTime())); ++i) {
    for (auto* p : rt_->world().findComponents<powerups::PowerUp>()) {
      if (!kind || p->tipoPowerUp != *kind) continue;
      auto* button = p->button();
      if (button && button->isInteractable()) {
        // Noted before the click, because the click may spend one at once: 3 before and 2 after
        // means that it acted.
        const int stock = p->quantitaPower;
        button->click();
        recordAction({ReplayAction::Kind::Use, code, {}});
        // It acted when it spent one of the stock, or opened the panel that sells one.
        const bool acted = p->quantitaPower < stock || rt_->world().globals<progress::StaticValue>().bloccaMossePlayer;
        event({{"type", "use"}, {"power", code}, {"acted", acted}});
        frame();
        return acted;
      }
    }
    frame();
  }
  event({{"type", "use"}, {"power", code}, {"shown", false}});
  return false;
}

// Takes the object's name as the scene has it, while press() takes a panel word. Both outcomes go
// into the events.
bool MatchSimulation::pressButton(const std::string& name) {
  if (clickWhenReady(name, 10.0)) {
    event({{"type", "press"}, {"button", name}});
    return true;
  }
  event({{"type", "press"}, {"button", name}, {"shown", false}});
  return false;
}

// Like clickWhenReady, but for a field: one try per frame for about 10 s, recorded ahead of the
// frame in which the text goes in.
bool MatchSimulation::typeText(const std::string& name, const std::string& text) {
  for (int i = 0; i < static_cast<int>(10.0 / static_cast<double>(rt_->frameTime())); ++i) {
    const bool typed = driver_.typeIfReady(name, text);
    if (typed) recordAction({ReplayAction::Kind::Type, name, text});
    frame();
    if (typed) {
      event({{"type", "type"}, {"field", name}, {"text", text}});
      return true;
    }
  }
  event({{"type", "type"}, {"field", name}, {"text", text}, {"shown", false}});
  return false;
}

// Asks `ready` before anything else, so a condition that already holds succeeds even in a paused
// or finished match. False means that waiting longer would not help or is not allowed.
bool MatchSimulation::waitFor(const std::function<bool()>& ready) {
  while (!ready()) {
    // A paused match (the settings menu stops time) gets no nearer by itself.
    if (driver_.matchOver() || outOfTime() || world().timeScale() == 0.f) return false;
    frame();
  }
  return true;
}

// Returns the swipes that were tried, including refused ones. The way is computed once before the
// first step and is not adjusted afterwards, so after a refused swipe the remaining steps start
// from another tile than planned.
std::vector<SimMove::Kind> MatchSimulation::walkCheapestPath() {
  std::vector<SimMove::Kind> walked;
  while (!canMove()) {
    // Gives up on the same conditions as waitFor; the list is still empty at this point.
    if (driver_.matchOver() || outOfTime() || world().timeScale() == 0.f) return walked;
    frame();
  }
  // Each step of the way once: an enemy may block a tile on it, and that swipe is refused like any
  // other.
  for (const Swipe s : driver_.cheapestSwipes()) {
    const SimMove::Kind k = moveKind(s);
    walked.push_back(k);
    swipe(k);
  }
  return walked;
}

// Presses a panel button by its script word. The words are expected to have passed
// parsePanelPresses, since one that is not in the table leaves no button name to look for.
bool MatchSimulation::press(const std::string& token) {
  std::string buttonName;
  for (const auto& [name, button] : kPanelButtons)
    if (name == token) buttonName = button;
  // The panels slide in over a few frames; wait up to 10 s for the button to take clicks.
  if (clickWhenReady(buttonName, 10.0)) {
    event({{"type", "press"}, {"button", token}});
    return true;
  }
  event({{"type", "press"}, {"button", token}, {"shown", false}});
  return false;
}

bool MatchSimulation::canMove() const { return driver_.canMove(); }

// Rounds to whole frames, so 2.5 s at 30 fps is 75 frames, and stops early when the run's time
// limit is reached.
void MatchSimulation::wait(double seconds) {
  const auto frames = static_cast<long long>(std::llround(seconds / static_cast<double>(rt_->frameTime())));
  for (long long i = 0; i < frames && !outOfTime(); ++i) frame();
}

// Makes one swipe as a finger would: touch down, up to 12 moving frames, touch up. It returns
// whether the character set off, and false without an event when no swipe became possible.
bool MatchSimulation::swipe(SimMove::Kind direction) {
  if (!waitFor([this] { return canMove(); })) return false;
  // A finger moving at 600 pixels a second, whatever the frame rate: it passes the threshold on
  // its second moving frame.
  const auto swipeKind = swipeOf(direction);
  if (!swipeKind) return false;
  // The step follows the frame time: 20 pixels at 30 fps, 10 at 60.
  const engine::Vec2 delta = swipeVector(*swipeKind) * (600.f * rt_->frameTime());
  engine::Vec2 at{360.f, 640.f};
  // Each call is one frame with a single finger. The position is captured by reference, so every
  // call sends where the finger is by then.
  auto touch = [&](engine::TouchPhase phase, engine::Vec2 d) {
    engine::InputFrame in;
    in.touches.push_back({0, phase, at, d});
    rt_->setNextInput(std::move(in));
    frame();
  };
  touch(engine::TouchPhase::Began, {0.f, 0.f});
  bool moved = false;
  for (int i = 0; i < 12; ++i) {
    at += delta;
    touch(engine::TouchPhase::Moved, delta);
    const actors::Player* p = player();
    if (!p) break;
    // puoiMuoverti going false is taken as the sign that the character has started on the swipe,
    // so the finger need not move on.
    if (!p->puoiMuoverti) {
      moved = true;
      break;
    }
    if (p->vectDir.dxSx == 0.f && p->vectDir.suGiu == 0.f) break;  // passed the threshold, refused
  }
  // Sent however the loop ended, even when the character is gone, or the finger would still be
  // down when the next swipe begins.
  touch(engine::TouchPhase::Ended, {0.f, 0.f});
  event({{"type", "move"}, {"dir", swipeName(*swipeKind)}, {"accepted", moved}});
  return moved;
}

// Plays the script, then lets the match reach its end. A button or field that never shows stops
// the run with an error, because the script is wrong; a power-up that does not act or a refused
// swipe is only noted in the events.
bool MatchSimulation::run(std::string& error) {
  for (std::size_t i = 0; i < options_.moves.size(); ++i) {
    const SimMove& m = options_.moves[i];
    const std::string where = "move " + std::to_string(i + 1) + " \"" + m.text + "\": ";
    // Checked ahead of each move, so running out of time counts as an error only while moves are
    // left to play.
    if (outOfTime()) {
      error = where + "the time limit of " + std::to_string(static_cast<int>(options_.maxSeconds)) + " s ran out first";
      return false;
    }
    if (m.kind == SimMove::Kind::Wait) {
      wait(m.seconds);
      continue;
    }
    if (m.kind == SimMove::Kind::Use) {
      usePowerUp(m.power);
      continue;
    }
    // A button or a field of any scene: a script that names one that never shows is wrong.
    if (m.kind == SimMove::Kind::Press) {
      if (!pressButton(m.target)) {
        error = where + "no button \"" + m.target + "\" took a click in 10 s (the scene is \"" + world().activeSceneName() + "\")";
        return false;
      }
      continue;
    }
    if (m.kind == SimMove::Kind::Store) {
      // Null when the caller supplied a store of another type, which cannot be told what to
      // answer.
      auto* store = dynamic_cast<engine::ScriptedStore*>(&world().store());
      if (!store) {
        error = where + "the run's store is not the scripted one";
        return false;
      }
      store->script(m.typed);
      event({{"type", "store"}, {"answer", m.typed}});
      continue;
    }
    // Refused here because both kinds come from the same parser as the editor's scripts.
    if (m.kind == SimMove::Kind::Tile || m.kind == SimMove::Kind::Key) {
      error = where + "tiles and keys are the editor's: play the editor scene (--scene 2)";
      return false;
    }
    if (m.kind == SimMove::Kind::Type) {
      if (!typeText(m.target, m.typed)) {
        error = where + "no input field \"" + m.target + "\" took the text in 10 s (the scene is \"" +
                world().activeSceneName() + "\")";
        return false;
      }
      continue;
    }
    // A swipe waits until the character takes one, as a player's finger would; once the match is
    // over the rest of the moves are dropped, and a swipe that can never be made is an error.
    if (!driver_.matchOver() && !waitFor([this] { return canMove(); }) && !driver_.matchOver()) {
      // Without a character the match did not start at all; with one it started but never became
      // ready for a swipe.
      if (!player())
        error = where + "the match never began (the scene is \"" + world().activeSceneName() + "\")";
      else
        error = where + "the character took no swipe in " + std::to_string(static_cast<int>(options_.maxSeconds)) +
                " s of the match";
      return false;
    }
    // The match may have been over before this move or have ended during the wait above. Only
    // swipes are dropped: waits, presses and typing were handled earlier and still work on the end
    // panels.
    if (driver_.matchOver()) {
      event({{"type", "dropped"}, {"move", m.text}});
      continue;
    }
    swipe(m.kind);
  }
  if (options_.stayInStart) {
    wait(1.0);  // what the last press started shows
    return true;
  }
  // Run on until the end of the match is called, then 3 s more.
  auto ended = [this] {
    // The character is looked up in every round, because a retry replaces it with a new one whose
    // count starts again.
    const actors::Player* p = player();
    return p && p->chiamateGameOver() > 0;
  };
  while (!ended() && !outOfTime()) frame();
  // Reaching the time limit after the last move is no error; the report shows the match
  // unfinished.
  if (!ended()) return true;
  wait(3.0);
  if (options_.then.empty()) return true;
  // Pressed in the given order. A panel button that never takes a click is noted by press() and
  // does not stop the others.
  for (const std::string& token : options_.then) press(token);
  wait(3.0);
  return true;
}

namespace {

// A tile of the board as the report lists it: its codes, weight, occupation and links.
ordered_json tileState(const levels::GameManager& gm, std::size_t i) {
  // An empty place on the board still gets an entry, with "exists" false and neutral values, so
  // position i in the list stays tile i.
  const auto& o = gm.listPiastrelle[i];
  ordered_json t;
  t["id"] = static_cast<int>(i);
  const levels::Piastrella* tile = o ? o->getComponent<levels::Piastrella>() : nullptr;
  t["code"] = tile ? tile->strPeso : "";
  t["weight"] = tile ? tile->pesoPiastrella : 0;
  t["occupied"] = tile ? tile->occupata : false;
  t["active"] = o ? o->activeInHierarchy() : false;
  t["exists"] = static_cast<bool>(o);
  // Always four entries in the order of pVicine, with -1 where there is no neighbour.
  ordered_json links = ordered_json::array();
  for (std::size_t d = 0; d < 4; ++d) {
    const levels::Piastrella* v = tile ? tile->pVicine[d].get() : nullptr;
    links.push_back(v ? v->idPiastrella : -1);
  }
  t["links"] = links;
  return t;
}

// A widget of the active scene, as a player would read the screen; nothing for other objects.
std::optional<ordered_json> widgetState(engine::GameObject& object) {
  engine::GameObject* o = &object;
  ordered_json w;
  // Kept apart from the kind, because a button or field can carry a graphic of its own, whose
  // colour is reported too. The tests below go from the controls to the plain label and image, so
  // a button that also has an image is listed as a button.
  const engine::ui::Graphic* graphic = o->getComponent<engine::ui::Graphic>();
  if (auto* b = o->getComponent<engine::ui::Button>()) {
    w["kind"] = "button";
    w["interactable"] = b->interactable;
  } else if (auto* t = o->getComponent<engine::ui::Toggle>()) {
    w["kind"] = "toggle";
    w["on"] = t->isOn();
  } else if (auto* sl = o->getComponent<engine::ui::Slider>()) {
    w["kind"] = "slider";
    w["value"] = sl->value();
  } else if (auto* in = o->getComponent<engine::ui::InputField>()) {
    w["kind"] = "input";
    w["text"] = in->text();
  } else if (auto* l = o->getComponent<engine::ui::Label>()) {
    w["kind"] = "label";
    w["text"] = l->text;
  } else if (o->getComponent<engine::ui::Image>()) {
    w["kind"] = "image";
  } else {
    return std::nullopt;
  }
  w["name"] = o->name();
  w["active"] = o->activeInHierarchy();
  if (graphic) w["color"] = {graphic->color.r, graphic->color.g, graphic->color.b, graphic->color.a};
  // Where it is drawn: x, y of the lower left corner, width, height, in its canvas's pixels.
  if (const auto* rect = o->getComponent<engine::ui::Rect>()) {
    const engine::ui::Box box = rect->drawnBox();
    w["rect"] = {box.min.x, box.min.y, box.size.x, box.size.y};
  }
  return w;
}

// The match on the board: as matchState, with the tiles left empty unless asked for.
ordered_json matchStateOf(engine::World& world, int level, std::uint64_t seed, bool withTiles) {
  ordered_json r;
  // A scene without a board or character still yields all the keys, with zeros, -1, null or empty
  // lists, so a reader need not test for missing ones.
  const PlayerDriver driver(world);
  levels::GameManager* gm = driver.gameManager();
  const actors::Player* p = driver.player();
  const auto* dijst = gm ? gm->getComponent<levels::Dijst>() : nullptr;
  const auto* gom = gm ? gm->getComponent<match::GameOverManager>() : nullptr;
  r["level"] = level;
  r["seed"] = seed;
  // Null until the path has been calculated, which tells an unknown cost from a cost of 0.
  r["cheapest"] = dijst && dijst->calcolato ? ordered_json(dijst->lunghezzaPercorsoMinimo) : ordered_json(nullptr);
  ordered_json path = ordered_json::array();
  if (dijst)
    for (const auto& t : dijst->lstPiastrelleMinime) path.push_back(t ? t->idPiastrella : -1);
  r["path"] = path;
  r["energiaIniziale"] = p ? p->energiaIniziale : 0;
  r["t3"] = p ? p->t3() : 0;
  r["t2"] = p ? p->t2() : 0;
  // Stars are given only for a finished match: null means not decided yet, while a number is the
  // result.
  if (gom && gom->partitaFinita()) {
    r["result"] = gom->vinta() ? "win" : "lose";
    r["stars"] = gom->stelle();
  } else {
    r["result"] = "none";
    r["stars"] = nullptr;
  }
  r["energia"] = p ? p->energia : 0;
  r["energiaMostrata"] = p ? p->energiaMostrata : 0;
  r["playerTile"] = p && p->piastrellaAttuale ? p->piastrellaAttuale->idPiastrella : -1;
  // Written even when the tiles are left out, so the key keeps its place in the ordered report and
  // can be filled later.
  ordered_json tiles = ordered_json::array();
  if (gm && withTiles)
    for (std::size_t i = 0; i < gm->listPiastrelle.size(); ++i) tiles.push_back(tileState(*gm, i));
  r["tiles"] = tiles;
  ordered_json enemies = ordered_json::array();
  if (p)
    for (const auto& o : p->lstEnemy) {
      const auto* e = o ? o->getComponent<actors::Enemy>() : nullptr;
      ordered_json j;
      // An entry without an enemy component is listed as '?' on tile -1, which keeps the indexes
      // equal to those in the "enemy" events.
      j["kind"] = std::string(1, e ? e->kind() : '?');
      j["tile"] = e && e->piastrellaAttuale ? e->piastrellaAttuale->idPiastrella : -1;
      j["alive"] = e ? e->nemicoInVita : false;
      enemies.push_back(std::move(j));
    }
  r["enemies"] = enemies;
  return r;
}

// What a player reads of the store and the screen: every stored key with its value, the shared
// values, the friends' rows, and "ui" as an empty list for the widgets to fill.
void appendScreenFrame(engine::World& world, ordered_json& r) {
  // Every stored key with its value, as a number or a text.
  ordered_json settings = ordered_json::object();
  const engine::SettingsStore& store = world.settings();
  // Passed as the default to getString: getting it back means that the key holds no text, and it
  // is then read as a number. The control characters keep it from being mistaken for an ordinary
  // stored text.
  static const std::string kNotText = "\x01not a text\x01";
  for (const std::string& key : store.keys()) {
    const std::string text = store.getString(key, kNotText);
    if (text == kNotText) settings[key] = store.getInt(key, 0);
    else settings[key] = text;
  }
  // The coins, and the paid packs the server has not confirmed, as a list.
  if (!settings.contains(progress::chiavi::nCoins)) settings[std::string(progress::chiavi::nCoins)] = progress::predefiniti::nCoins;
  const std::string crediti(online::CreditiInSospeso::kChiave);
  // There are three cases: a missing key counts as an empty list, a text is parsed, and anything
  // else gives nothing. When there is no list, a malformed text included, the stored value stays
  // in the report as it is.
  const auto owed = settings.contains(crediti) ? (settings[crediti].is_string()
                                                    ? online::CreditiInSospeso::leggi(settings[crediti].get<std::string>())
                                                    : std::nullopt)
                                               : std::optional<std::vector<online::CreditoInSospeso>>(std::vector<online::CreditoInSospeso>{});
  if (owed) settings[crediti] = ordered_json::parse(online::CreditiInSospeso::scrivi(*owed));
  r["settings"] = settings;

  const auto& sv = world.globals<progress::StaticValue>();
  r["static"] = {{"numLVLattuale", sv.numLVLattuale},
                 {"nuoveStelleOttenute", sv.nuoveStelleOttenute},
                 {"mostraPanelViteFinite", sv.mostraPanelViteFinite},
                 {"risOperazioneServer", sv.risOperazioneServer},
                 {"enOggettoAcquisto", static_cast<int>(sv.enOggettoAcquisto)},
                 {"statoAcquisto", static_cast<int>(sv.statoAcquisto)}};
  if (world.activeSceneName() == kStartSceneName)
    if (const auto* selection = world.findComponent<progress::LevelManager>())
      r["static"]["lvlSelezionato"] = selection->lvlSelezionato();

  // The friends' request rows of the start scene, top down, and the badge.
  if (const auto* sm = world.findComponent<online::SocialManager>()) {
    // Only rows that are switched on and have a label as their first child are listed, so hidden
    // rows leave no gaps.
    ordered_json rows = ordered_json::array();
    if (sm->gridPanelRichieste)
      for (engine::GameObject* row : sm->gridPanelRichieste->children())
        if (row->activeSelf() && row->childCount() > 0)
          if (const auto* l = row->child(0).getComponent<engine::ui::Label>()) rows.push_back(l->text);
    // The badge's text is reported only while its circle is switched on; a number left in a hidden
    // badge reads as empty.
    const bool badgeShown = sm->imgCerchioNumRichieste && sm->imgCerchioNumRichieste->gameObject().activeSelf();
    r["social"] = {{"rows", rows},
                   {"badge", badgeShown && sm->lblNumRichieste ? sm->lblNumRichieste->text : std::string()},
                   {"loggedIn", world.social().isLoggedIn()}};
  }

  // Stays empty here so that report() can fill it and writeReport() can recognise the key and
  // write the widgets one by one.
  r["ui"] = ordered_json::array();
}

// Fills what `frame` left empty: the tiles of the board now (when there is one) and the widgets.
void fillTilesAndWidgets(engine::World& world, ordered_json& r) {
  // Appends, so the list has to be empty when a board exists. reportFrame() keeps to this: it
  // brings filled tiles only from the last match, when there is no board any more.
  if (const levels::GameManager* gm = PlayerDriver(world).gameManager()) {
    ordered_json& tiles = r["tiles"];
    for (std::size_t i = 0; i < gm->listPiastrelle.size(); ++i) tiles.push_back(tileState(*gm, i));
  }
  ordered_json& ui = r["ui"];
  for (engine::GameObject* o : world.allObjects())
    if (auto w = widgetState(*o)) ui.push_back(std::move(*w));
}

// A stored text need not be valid UTF-8 (--set, a settings file): it is written with replacement
// characters rather than ending the run.
std::string dumped(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

}  // namespace

ordered_json MatchSimulation::report() const {
  ordered_json r = reportFrame();
  fillTilesAndWidgets(rt_->world(), r);
  return r;
}

void MatchSimulation::writeReport(std::ostream& out) const {
  // The same text as report().dump(), written a tile and a widget at a time, so that a big board's
  // report is never held whole.
  engine::World& world = rt_->world();
  // The small parts are built whole and set the order of the keys; the two long lists are made
  // entry by entry below. A change to fillTilesAndWidgets has to be made here too, or the two
  // reports differ.
  const ordered_json frame = reportFrame();
  const levels::GameManager* gm = gameManager();
  out << '{';
  bool first = true;
  for (const auto& [key, value] : frame.items()) {
    if (!first) out << ',';
    first = false;
    // Turning the key into a JSON value gives it its quotes and escapes.
    out << dumped(ordered_json(key)) << ':';
    // With a board the tiles are read from it now. Without one, the list kept from the last match
    // is written by the last branch like any other value.
    if (key == "tiles" && gm) {
      out << '[';
      for (std::size_t i = 0; i < gm->listPiastrelle.size(); ++i) out << (i ? "," : "") << dumped(tileState(*gm, i));
      out << ']';
    } else if (key == "ui") {
      out << '[';
      // Objects that are no widgets are skipped, so the position in the loop cannot tell whether a
      // comma is needed.
      bool firstWidget = true;
      for (engine::GameObject* o : world.allObjects())
        if (auto w = widgetState(*o)) {
          out << (firstWidget ? "" : ",") << dumped(*w);
          firstWidget = false;
        }
      out << ']';
    } else {
      out << dumped(value);
    }
  }
  out << '}';
}

ordered_json MatchSimulation::reportFrame() const {
  engine::World& world = rt_->world();
  ordered_json r;
  r["scene"] = world.activeSceneName();
  // Once the match's scene has been left there is no board to read, so the state that watch() kept
  // after the end stands in for it.
  const ordered_json match = gameManager() ? matchStateOf(world, options_.level, options_.seed, false) : lastMatch_;
  for (const auto& [k, v] : match.items()) r[k] = v;
  r["events"] = events_;
  appendScreenFrame(world, r);
  return r;
}

// Describes only what the world holds now, without the events or the kept last match, so a
// replayed run can be compared by its state alone.
ordered_json MatchSimulation::finalState() const { return sceneState(rt_->world(), options_.level, options_.seed); }

// Includes the tiles, since watch() keeps this copy for a time when the board may be gone.
ordered_json MatchSimulation::matchReport() const { return matchState(rt_->world(), options_.level, options_.seed); }

ordered_json matchState(engine::World& world, int level, std::uint64_t seed) {
  return matchStateOf(world, level, seed, true);
}

// Without a board the match keys are left out altogether, and only the scene, the stored and
// shared values and the widgets remain.
ordered_json sceneState(engine::World& world, int level, std::uint64_t seed) {
  ordered_json r;
  r["scene"] = world.activeSceneName();
  if (PlayerDriver(world).gameManager()) {
    const ordered_json match = matchStateOf(world, level, seed, false);
    for (const auto& [k, v] : match.items()) r[k] = v;
  }
  appendScreenFrame(world, r);
  fillTilesAndWidgets(world, r);
  return r;
}

}  // namespace scenes
