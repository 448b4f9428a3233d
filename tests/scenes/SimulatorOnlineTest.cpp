// The simulator online and in any scene: it lets wall time pass while requests are in flight, so a
// reply is handled on the frame after its request as if the server had answered at once, within a
// bound; and it presses any button and types into any field by name.

#include <gtest/gtest.h>

#include "engine/NetworkReachability.h"
#include "engine/ScriptedStore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"
#include "levels/JSLevel.h"
#include "scenes/MatchSimulation.h"
#include "scenes/StartScene.h"
#include "support/FakeServer.h"

namespace {

using namespace std::chrono_literals;

// Level 1 alone, as JSON text for `levelsText`. The string lists four tiles; no test here plays
// the match out, so the board only has to load.
std::string oneLevel() { return levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson(); }

// Spaces and commas both separate moves, and the moves keep the order they were written in. For
// `type`, the name ends at "=" and the text after it may be empty, so "type:inputNome=" is a move
// in its own right.
TEST(SimulatorMoves, PressAndTypeNameAnObjectOfAnyScene) {
  std::string error;
  const auto moves = scenes::parseMoves("press:btnStartGame type:inputNome=Bob,type:inputNome=", error);
  ASSERT_TRUE(moves) << error;
  ASSERT_EQ(moves->size(), 3u);
  EXPECT_EQ((*moves)[0].kind, scenes::SimMove::Kind::Press);
  EXPECT_EQ((*moves)[0].target, "btnStartGame");
  EXPECT_EQ((*moves)[1].kind, scenes::SimMove::Kind::Type);
  EXPECT_EQ((*moves)[1].target, "inputNome");
  EXPECT_EQ((*moves)[1].typed, "Bob");
  EXPECT_EQ((*moves)[2].typed, "") << "typing nothing empties the field";
  // "type:inputNome" has no "=", which differs from "=" followed by nothing; "type:=Bob" has a
  // text but no field name. The error is cleared before each case, so a message left by the one
  // before cannot pass for this one's.
  for (const char* bad : {"press:", "type:", "type:=Bob", "type:inputNome", "pressbtn"}) {
    error.clear();
    EXPECT_FALSE(scenes::parseMoves(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// The pack number in `buy` counts from 0 while the buttons count from 1: buy:0 presses btnBuy1 and
// buy:3 presses btnBuy4. It parses to an ordinary Press, so it waits for its button as any press
// does.
TEST(SimulatorMoves, BuyPressesACoinPackAndStoreScriptsTheStoresNextAnswer) {
  std::string error;
  const auto moves = scenes::parseMoves("buy:0 buy:3 store:ok store:cancel store:fail", error);
  ASSERT_TRUE(moves) << error;
  ASSERT_EQ(moves->size(), 5u);
  EXPECT_EQ((*moves)[0].kind, scenes::SimMove::Kind::Press);
  EXPECT_EQ((*moves)[0].target, "btnBuy1");
  EXPECT_EQ((*moves)[1].target, "btnBuy4");
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ((*moves)[i].kind, scenes::SimMove::Kind::Store);
  EXPECT_EQ((*moves)[3].typed, "cancel");
  // Four packs exist, so 4 is the first number past the end. "buy:01" shows that the number is
  // matched as written, without leading zeros, and "store:OK" that the answers are in lower case
  // only.
  for (const char* bad : {"buy:4", "buy:-1", "buy:", "buy:01", "store:", "store:maybe", "store:OK"}) {
    error.clear();
    EXPECT_FALSE(scenes::parseMoves(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Two runs over the same options: the first stays in the start scene and completes its moves
// there, the second asks for a swipe, which needs a match.
TEST(SimulatorMoves, TheStartSceneRunsItsPurchasesAndASwipeThereFails) {
  scenes::SimOptions o;
  o.levelsText = oneLevel();
  o.stayInStart = true;
  std::string error;
  // A network but no game server: the shop cannot sync, so the store is never asked and the pack
  // is not bought.
  o.makeReachability = [] { return std::make_unique<engine::ManualReachability>(true); };
  // The store is told to say yes although it must not be reached: had the purchase gone ahead, it
  // would have succeeded and the coins would no longer be 5. buy:1 presses btnBuy2, and the 3 s
  // leave time for the refusal to show.
  o.moves = *scenes::parseMoves("press:btnGetMoreCoinsOnUI store:ok buy:1 wait:3", error);
  scenes::MatchSimulation sim(o);
  // Both settings are stored before `load`, so the scene finds them when it starts.
  sim.world().settings().setInt("primoAvvio", 1);
  sim.world().settings().setInt("nCoins", 5);
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto report = sim.report();
  EXPECT_EQ(report["scene"], "StartMenuScene");
  EXPECT_EQ(report["settings"]["nCoins"], 5);
  EXPECT_EQ(report["settings"]["creditiInSospeso"], nlohmann::ordered_json::array());
  bool cancelled = false;
  // `|=` binds looser than `&&`, so one widget with both the name and the text is enough, wherever
  // it stands in the list.
  for (const auto& w : report["ui"]) cancelled |= w["name"] == "lblTitleStatusBuy" && w["text"] == "Purchase cancelled!";
  EXPECT_TRUE(cancelled) << report["events"].dump();
  // A cast to a reference throws if the store is of another type, so the test cannot pass by
  // looking at the wrong store.
  EXPECT_TRUE(dynamic_cast<engine::ScriptedStore&>(sim.world().store()).asked().empty());

  // Moves are counted from 1 in errors, so the swipe is move 2. Loading still succeeds; the
  // failure comes from `run`, when the swipe finds no match.
  o.moves = *scenes::parseMoves("press:btnGetMoreLifeOnUI up", error);
  scenes::MatchSimulation swiping(o);
  ASSERT_TRUE(swiping.load(error)) << error;
  EXPECT_FALSE(swiping.run(error));
  EXPECT_EQ(error, "move 2 \"up\": the match never began (the scene is \"StartMenuScene\")");
}

// Lets the field take input one second after the scene starts.
class Unlock : public engine::Component {
 public:
  // Not owned. The callback reads it one second after the start, so it must be set by then and the
  // field must still exist.
  engine::ui::InputField* field = nullptr;

 protected:
  void start() override {
    invoke("unlock", 1.f, [this] { field->interactable = true; });
  }
};

// Three simulations: a press that works followed by a field that never comes, a button that never
// comes, and a field that exists from the start but takes input late.
TEST(SimulatorMoves, APressOrATypeWaitsForItsWidgetAndFailsNamingOneThatNeverComes) {
  scenes::SimOptions o;
  o.levelsText = oneLevel();
  o.maxSeconds = 4.0;
  std::string error;
  o.moves = *scenes::parseMoves("press:btnGetMoreLifeOnUI type:inputNome=Bob", error);
  scenes::MatchSimulation sim(o);
  sim.world().settings().setInt("primoAvvio", 1);
  sim.world().settings().setInt("nVite", 5);
  // The start scene is loaded directly instead of through `load`, and a second passes before the
  // moves begin.
  sim.world().loadScene(scenes::kStartSceneNumber);
  sim.wait(1.0);
  EXPECT_FALSE(sim.run(error));
  EXPECT_EQ(error, "move 2 \"type:inputNome=Bob\": no input field \"inputNome\" took the text in 10 s (the scene is \"StartMenuScene\")");
  // The report is read after the failed run: the press made before the failing move, and the panel
  // it opened, must still be in it.
  const auto report = sim.report();
  bool pressed = false;
  for (const auto& e : report["events"]) pressed |= e["type"] == "press" && e["button"] == "btnGetMoreLifeOnUI";
  EXPECT_TRUE(pressed);
  bool endLifeShown = false;
  for (const auto& w : report["ui"]) endLifeShown |= w["name"] == "lblTitoloEndLife" && w["active"] == true;
  EXPECT_TRUE(endLifeShown) << "the press opened the panel for the end of lives";

  // A copy of the options with other moves. The settings stored in the first simulation are not
  // part of the options and do not carry over.
  scenes::SimOptions nowhere = o;
  nowhere.moves = *scenes::parseMoves("press:btnNessuno", error);
  scenes::MatchSimulation sim2(nowhere);
  sim2.world().loadScene(scenes::kStartSceneNumber);
  EXPECT_FALSE(sim2.run(error));
  EXPECT_EQ(error, "move 1 \"press:btnNessuno\": no button \"btnNessuno\" took a click in 10 s (the scene is \"StartMenuScene\")");

  // A field that takes input only later gets the text then, as typed: its change handlers run.
  scenes::SimOptions typing = o;
  // The run begins 0.1 s in and waits 0.5 s more, so the text is due at about 0.6 s, while the
  // field unlocks at about 1 s. The move has to hold on for the remaining 0.4 s or so instead of
  // failing or writing into a closed field.
  typing.moves = *scenes::parseMoves("wait:0.5 type:inputNome=Bob", error);
  scenes::MatchSimulation sim3(typing);
  std::vector<std::string> changes;
  sim3.world().registerScene(7, "Campi", [&changes](engine::World& w) {
    engine::ui::Canvas& canvas = engine::ui::makeCanvas(w, "Campi");
    engine::ui::InputField& field =
        engine::ui::makeInputField(canvas.gameObject(), "inputNome", {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 80.f});
    // Closed from the start, so only the `Unlock` component can let the text in.
    field.interactable = false;
    field.addChangedHandler([&changes](const std::string& t) { changes.push_back(t); });
    field.gameObject().addComponent<Unlock>().field = &field;
  });
  sim3.world().loadScene(7);
  sim3.wait(0.1);
  auto* field = sim3.world().find("inputNome")->getComponent<engine::ui::InputField>();
  ASSERT_TRUE(sim3.run(error)) << error;
  EXPECT_EQ(field->text(), "Bob");
  // Exactly one change with the whole text: the handler is not called letter by letter, nor for an
  // attempt made while the field was closed.
  EXPECT_EQ(changes, (std::vector<std::string>{"Bob"}));
  const auto typedReport = sim3.report();
  bool typedLate = false;
  for (const auto& e : typedReport["events"]) typedLate |= e["type"] == "type" && e["t"].get<double>() >= 1.0;
  EXPECT_TRUE(typedLate) << "typed once the field took input";
}

// A server on a thread of its own: each attempt is answered from there, after `delay`, or only once
// the test lets it go.
class ThreadedServer final : public engine::HttpClient {
 public:
  using engine::HttpClient::HttpClient;
  // Releasing comes first, since joining a thread that still waits for the release would block for
  // ever. Joining here, before any member goes, keeps the threads from using a destroyed mutex or
  // client.
  ~ThreadedServer() override {
    release();
    for (std::thread& t : threads_) t.join();
  }
  // Read by the answering threads without the lock, as is `waitForRelease`, so both have to be set
  // before the first request goes out.
  std::chrono::milliseconds delay{30};
  bool waitForRelease = false;
  bool neverAnswer = false;
  // The release is lasting: the flag is never reset, so an attempt that comes to wait afterwards
  // passes straight through.
  void release() {
    std::lock_guard lock(m_);
    released_ = true;
    cv_.notify_all();
  }

 protected:
  // Returns at once in every mode, so the caller is never held up here; any waiting is done on the
  // new thread or by the simulator.
  void transmit(const engine::HttpRequest&, engine::HttpEnding ending) override {
    if (neverAnswer) {
      // Kept uncalled but alive, so the attempt stays open for as long as this server exists.
      held_.push_back(std::move(ending));
      return;
    }
    threads_.emplace_back([this, e = std::move(ending)]() mutable {
      if (waitForRelease) {
        std::unique_lock lock(m_);
        // The condition guards against spurious wake-ups and against a release that came before
        // the wait. The lock ends with this block, so the ending below is called without it.
        cv_.wait(lock, [this] { return released_; });
      } else {
        std::this_thread::sleep_for(delay);
      }
      // Every endpoint gets this same reply; the 42 is the number the tests then look for in the
      // settings.
      e(engine::HttpResponse::finished(200, R"({"risp":"ok","id":42})"));
    });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  std::vector<std::thread> threads_;
  std::vector<engine::HttpEnding> held_;
};

// A simulation wired to a `ThreadedServer`. The factory captures `this` to fill in `server`, so
// the object must stay where it was built.
struct OnlineRun {
  explicit OnlineRun(std::chrono::milliseconds replyWait) {
    scenes::SimOptions o;
    o.levelsText = oneLevel();
    // Placeholder values are enough, because `ThreadedServer` ignores the request it is given.
    o.online = online::ImpostazioniOnline{"https://game.test/", "a", "b", "c", "d", "e", "f"};
    o.makeDigest = [] { return std::make_unique<test_support::BracketDigest>(); };
    o.makeHttp = [this](engine::MainThreadQueue& q) {
      auto s = std::make_unique<ThreadedServer>(q);
      // The simulation owns the client; this pointer only lets a test change its behaviour, and is
      // valid as long as `sim` is.
      server = s.get();
      return s;
    };
    o.replyWait = replyWait;
    sim = std::make_unique<scenes::MatchSimulation>(o);
  }
  // 0 stands for "no registration handled yet" in the tests below.
  int id() { return sim->world().settings().getInt("idInstallazione"); }
  // Counts frames at 30 a second: 60 frames are 2 s of game time.
  void frames(int n) { sim->wait(static_cast<double>(n) / 30.0); }
  std::unique_ptr<scenes::MatchSimulation> sim;
  ThreadedServer* server = nullptr;
};

// The first half waits for replies, up to 10 s against a delay of 30 ms; the second does not wait
// at all. Together they show that the wait, and not chance, puts the reply on the second frame.
TEST(SimulatorOnline, AReplyWithinTheBoundIsHandledOnTheFrameAfterItsRequest) {
  // The start scene registers the installation on its first frame.
  OnlineRun run(10s);
  run.sim->world().loadScene(scenes::kStartSceneNumber);
  run.frames(1);
  EXPECT_EQ(run.id(), 0) << "no drain since the request went out";
  run.frames(1);
  EXPECT_EQ(run.id(), 42) << "the run waited for the server before the second frame";

  // Without waiting, game time goes on while the server is silent.
  OnlineRun eager(0ms);
  // Set before the scene loads, since the first frame already sends the request.
  eager.server->waitForRelease = true;
  eager.sim->world().loadScene(scenes::kStartSceneNumber);
  eager.frames(5);
  EXPECT_EQ(eager.id(), 0);
  // The loop after the release waits in real time until the attempt has ended on its thread. Only
  // then is one more frame sure to find the reply.
  eager.server->release();
  while (eager.sim->world().http().inFlight() > 0) std::this_thread::sleep_for(1ms);
  eager.frames(1);
  EXPECT_EQ(eager.id(), 42);
}

TEST(SimulatorOnline, AServerThatNeverAnswersHoldsTheRunUpOnlyOnceForTheBound) {
  OnlineRun run(150ms);
  run.server->neverAnswer = true;
  run.sim->world().loadScene(scenes::kStartSceneNumber);
  run.frames(1);
  // Timing starts after the frame that sent the request, so the wait falls inside the measured
  // span. Were the bound spent on each of the 60 frames, they would take 60 x 150 ms = 9 s, far
  // beyond the 2.15 s allowed.
  const auto from = std::chrono::steady_clock::now();
  run.frames(60);
  const auto took = std::chrono::steady_clock::now() - from;
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 150ms + 2s) << "the bound counts once for the attempt, not once a frame";
  EXPECT_NEAR(run.sim->gameSeconds(), 60.0 / 30.0, 1e-3) << "game time went on at its own pace";
}

}  // namespace
