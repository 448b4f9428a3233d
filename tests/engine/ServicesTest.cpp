/*
 * Exercises the services a World carries (HTTP, reachability, store and social) and the rule they
 * share: an outcome is queued on the world's main-thread queue, and its callback runs when a step
 * drains that queue. Test doubles derived from the engine's service classes either hold back their
 * outcomes until a test reports them or write a journal line when polled. A test builds a double
 * on the world's own queue, hands it over, makes its requests, checks that nothing has been heard
 * yet, then steps the world and compares the recorded lines in exact order. Other tests leave the
 * world's defaults in place and check how those fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "engine/HeadlessRuntime.h"

using engine::FormField;
using engine::HttpClient;
using engine::HttpEnding;
using engine::HttpMethod;
using engine::HttpOutcome;
using engine::HttpReply;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainThreadQueue;
using engine::World;
using testing_support::Journal;
using testing_support::Script;

namespace {

constexpr float kDt = 1.f / 30.f;

// Ties a journal line to the frame it was written in: the first step of a new world gives "1", so
// a poll in it reads "poll.http@1".
std::string frameOf(const World& w) { return std::to_string(w.time().frame); }

// A transport the test drives: it keeps every attempt's ending until the test (or its poll)
// reports it.
class ScriptedHttp final : public HttpClient {
 public:
  // The base class needs the queue to deliver replies. The journal and world are kept as plain
  // pointers and used in poll(), so both must be alive whenever the world is stepped.
  ScriptedHttp(MainThreadQueue& q, Journal& j, const World& w) : HttpClient(q), journal_(&j), world_(&w) {}
  std::vector<HttpRequest> sent;
  // Endings in the order their attempts were sent; a resend goes to the back. Destroying one that
  // has not been called ends its attempt as Aborted, so erasing or clearing here is itself a
  // report.
  std::vector<HttpEnding> open;
  // Not reset after use: while it is set, each poll ends one attempt, the oldest still held.
  std::optional<HttpResponse> answerOnPoll;

  void poll() override {
    journal_->add("poll.http@" + frameOf(*world_));
    if (answerOnPoll && !open.empty()) {
      // Report first, erase second: the other way round the ending would be destroyed uncalled and
      // the attempt would end as Aborted. The reply callback waits in the queue, so it cannot send
      // something and grow `open` during this call.
      open.front()(*answerOnPoll);
      open.erase(open.begin());
    }
  }

 protected:
  // Storing the ending without calling it is what keeps the attempt in flight after send returns.
  void transmit(const HttpRequest& request, HttpEnding ending) override {
    sent.push_back(request);
    open.push_back(std::move(ending));
  }

 private:
  Journal* journal_;
  const World* world_;
};

// Has no callbacks to deliver, so unlike the other services it is built without a queue.
class JournalReachability final : public engine::NetworkReachability {
 public:
  JournalReachability(Journal& j, const World& w) : journal_(&j), world_(&w) {}
  bool reachable() const override { return true; }
  void poll() override { journal_->add("poll.reachability@" + frameOf(*world_)); }

 private:
  Journal* journal_;
  const World* world_;
};

// A store the test drives through the notices a real store would send.
class ScriptedStore final : public engine::Store {
 public:
  using Store::notifyInitialised;
  using Store::notifyPurchaseFailed;
  using Store::notifyPurchaseMade;
  // Without a journal the store polls silently. With one, the world must be given too, because
  // poll() tests only the journal pointer before it reads the frame from the world.
  ScriptedStore(MainThreadQueue& q, Journal* j = nullptr, const World* w = nullptr) : Store(q), journal_(j), world_(w) {}
  bool isInitialised() const override { return false; }
  std::vector<engine::StoreProductInfo> products() const override { return {}; }
  void purchase(std::string_view) override {}
  void poll() override {
    if (journal_) journal_->add("poll.store@" + frameOf(*world_));
  }

 protected:
  // Does nothing, so initialising this store brings no notice by itself; the test sends each one
  // through the notify methods.
  void connect(std::vector<engine::StoreProduct>) override {}

 private:
  Journal* journal_;
  const World* world_;
};

// Only its place in the polling order matters here: the callbacks passed to it are discarded
// without being called.
class JournalSocial final : public engine::SocialClient {
 public:
  JournalSocial(MainThreadQueue& q, Journal& j, const World& w) : SocialClient(q), journal_(&j), world_(&w) {}
  void poll() override { journal_->add("poll.social@" + frameOf(*world_)); }
  void initialise(std::function<void()>, std::function<void(bool)>, engine::Owner) override {}
  bool isInitialised() const override { return false; }
  bool isLoggedIn() const override { return false; }
  void activateApp() override {}
  void logIn(std::vector<std::string>, std::function<void(const engine::SocialLoginResult&)>, engine::Owner) override {}
  std::optional<engine::SocialToken> accessToken() const override { return std::nullopt; }
  void logOut() override {}
  void graphRequest(engine::GraphRequest, std::function<void(const engine::GraphResult&)>, engine::Owner) override {}
  void appRequest(engine::AppRequest, std::function<void(const engine::AppRequestResult&)>, engine::Owner) override {}

 private:
  Journal* journal_;
  const World* world_;
};

// --- HTTP ---------------------------------------------------------------------------------------

TEST(OfflineHttp, EveryRequestFailsAsNoNetworkOnALaterFrameAndCanBeSentAgain) {
  // One request without a form and one with, so the checks on url, method and form in the callback
  // cover what has to survive a resend.
  const std::vector<HttpRequest> requests{
      HttpRequest::get("https://example.test/status?check=1"),
      HttpRequest::post("https://example.test/sync", {{"user", "0"}, {"device", "12"}, {"state", "3-1-"}, {"sig", "ab"}}),
  };
  for (const HttpRequest& request : requests) {
    SCOPED_TRACE(request.url);
    // A new runtime for each request starts the frame count again, so both share one list of
    // expected lines.
    engine::HeadlessRuntime run;
    World& world = run.world();
    Journal j;
    // True only while send is running; a callback made directly from send would find it set and
    // fail the test.
    bool insideSend = false;
    world.construct([&] {
      auto& s = world.createObject("client").addComponent<Script>();
      s.onUpdate = [&](Script& self) {
        j.add("update@" + frameOf(world));
        // Sends once, during the update of frame 2. The reply is drained at the start of frame 3,
        // ahead of that frame's update, which is why "reply 0@3" comes before "update@3".
        if (world.time().frame != 2) return;
        insideSend = true;
        // A failed request sent again up to three times, from its callback.
        world.http().send(request, [&](const HttpReply& reply) {
          EXPECT_FALSE(insideSend) << "never called back inside send";
          EXPECT_EQ(reply.response.outcome, HttpOutcome::Error);
          EXPECT_EQ(reply.response.error, "no network");
          EXPECT_EQ(reply.request().url, request.url);
          EXPECT_EQ(reply.request().method, request.method);
          EXPECT_EQ(reply.request().form, request.form);
          j.add("reply " + std::to_string(reply.resends) + "@" + frameOf(world));
          // The first reply has resends 0, so replies 0, 1 and 2 send again and reply 3 stops:
          // four replies, on frames 3 to 6.
          if (reply.resends < 3) world.http().resend(reply);
        }, self);
        insideSend = false;
      };
    });
    // One frame more than the last reply needs, so that a fifth reply would show up on frame 7.
    run.runFrames(7);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"update@1", "update@2", "reply 0@3", "update@3", "reply 1@4", "update@4",
                                                 "reply 2@5", "update@5", "reply 3@6", "update@6", "update@7"}));
  }
}

TEST(HttpClientEnding, EachAttemptEndsOnceOnTheMainThreadWhateverThreadReportsIt) {
  World world;
  Journal j;
  auto owned = std::make_unique<ScriptedHttp>(world.mainThreadQueue(), j, world);
  // Taken before the pointer is moved into the world; the object stays where it is, so the
  // reference holds for as long as the world keeps this client.
  ScriptedHttp& http = *owned;
  world.setHttp(std::move(owned));
  world.step(kDt);

  std::vector<std::string> replies;
  std::vector<std::thread::id> threads;
  // Body and error are joined because only one of them has text in these cases: a finished 404
  // gives "Finished 404 missing a", a timeout "TimedOut 0 slow b".
  auto note = [&](const HttpReply& r) {
    replies.push_back(std::string(engine::toString(r.response.outcome)) + " " + std::to_string(r.response.status) + " " +
                      r.response.body + r.response.error + " " + r.request().url);
    threads.push_back(std::this_thread::get_id());
  };
  http.send(HttpRequest::get("a"), note);
  http.send(HttpRequest::get("b"), note);
  http.send(HttpRequest::get("c"), note);
  // The owner's life is just this flag: setting `alive` to false later counts as the owner going
  // away, though the shared pointer still exists.
  auto gone = std::make_shared<engine::Lifetime>();
  http.send(HttpRequest::get("d"), note, engine::Owner(gone));
  // Stops the test here if an attempt is missing, since the lines below index up to open[3].
  ASSERT_EQ(http.open.size(), 4u);

  // "a" ends on a thread of the transport; "b" is reported twice; "c" is dropped by the transport;
  // "d" ends after its owner went.
  std::thread worker([e = std::move(http.open[0])]() mutable { e(HttpResponse::finished(404, "missing")); });
  // Joining before "b" is reported fixes the order in the queue, so "a" is certain to be the first
  // reply.
  worker.join();
  http.open[1](HttpResponse::failed(HttpOutcome::TimedOut, "slow"));
  // The first report stands: "b" is heard as TimedOut and the 200 leaves no trace.
  http.open[1](HttpResponse::finished(200, "late"));
  gone->alive = false;
  http.open[3](HttpResponse::finished(200, "for nobody"));
  // Destroys the ending of "c" uncalled, which is what reports it as Aborted. The other three have
  // already reported and add nothing.
  http.open.clear();
  EXPECT_TRUE(replies.empty()) << "nothing runs before the world drains its queue";

  world.step(kDt);
  EXPECT_EQ(replies, (std::vector<std::string>{"Finished 404 missing a", "TimedOut 0 slow b",
                                               "Aborted 0 the request was dropped before it ended c"}));
  // Holds for "a" as well, which was reported on the worker: the callback runs on the thread that
  // steps the world, not on the one that reports.
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  // A further step would bring out a second reply for "b" or a late one for "d"; the count stays
  // at three.
  world.step(kDt);
  EXPECT_EQ(replies.size(), 3u);
}

// The count falls when an end is reported, not when its callback runs: it goes 3, 2, 1, 0 while
// `replies` stays 0 until the step.
TEST(HttpClientEnding, AnAttemptIsInFlightUntilItsEndIsReportedFromWhereverItEnds) {
  World world;
  Journal j;
  auto owned = std::make_unique<ScriptedHttp>(world.mainThreadQueue(), j, world);
  ScriptedHttp& http = *owned;
  world.setHttp(std::move(owned));
  int replies = 0;
  auto count = [&](const HttpReply&) { ++replies; };
  EXPECT_EQ(http.inFlight(), 0u);
  http.send(HttpRequest::get("a"), count);
  http.send(HttpRequest::get("b"), count);
  http.send(HttpRequest::get("c"), count);
  EXPECT_EQ(http.inFlight(), 3u);

  // Reported on another thread, reported twice, moved into another ending and dropped.
  std::thread worker([e = std::move(http.open[0])]() mutable { e(HttpResponse::finished(200, "")); });
  worker.join();
  EXPECT_EQ(http.inFlight(), 2u);
  http.open[1](HttpResponse::failed(HttpOutcome::Error, "x"));
  http.open[1](HttpResponse::failed(HttpOutcome::Error, "again"));
  EXPECT_EQ(http.inFlight(), 1u);
  {
    // The inner scope ends the life of `moved`, and with it the attempt. The emptied open[2] left
    // in the vector has nothing more to report.
    HttpEnding moved = std::move(http.open[2]);
    EXPECT_EQ(http.inFlight(), 1u) << "moving an ending ends nothing";
  }
  EXPECT_EQ(http.inFlight(), 0u) << "a dropped ending reports Aborted";
  EXPECT_EQ(replies, 0) << "the callbacks still wait for the drain";
  world.step(kDt);
  EXPECT_EQ(replies, 3);

  // A resend is one more attempt in flight; the offline client's attempts end inside send.
  http.open.clear();
  // Only the first reply resends, so exactly one new attempt is left open after the step.
  http.send(HttpRequest::get("d"), [&](const HttpReply& r) {
    if (r.resends == 0) world.http().resend(r);
  });
  // Index 0 is "d" because the used endings were cleared just before it was sent. The step then
  // runs its callback, whose resend makes the count 1 again.
  http.open[0](HttpResponse::failed(HttpOutcome::Error, "x"));
  world.step(kDt);
  EXPECT_EQ(http.inFlight(), 1u);
  World offline;
  offline.http().send(HttpRequest::get("e"), [](const HttpReply&) {});
  // Already 0 although this world is never stepped: the end is reported within send, and only the
  // callback would have to wait.
  EXPECT_EQ(offline.http().inFlight(), 0u);
}

TEST(ServicePoll, EveryServiceIsPolledOncePerFrameBeforeTheQueueAndWhatAPollEndsIsHandledThatFrame) {
  World world;
  Journal j;
  world.setReachability(std::make_unique<JournalReachability>(j, world));
  auto owned = std::make_unique<ScriptedHttp>(world.mainThreadQueue(), j, world);
  ScriptedHttp& http = *owned;
  world.setHttp(std::move(owned));
  world.setStore(std::make_unique<ScriptedStore>(world.mainThreadQueue(), &j, &world));
  world.setSocial(std::make_unique<JournalSocial>(world.mainThreadQueue(), j, world));
  world.construct([&] {
    world.createObject("s").addComponent<Script>().onStart = [&](Script&) { j.add("start@" + frameOf(world)); };
  });

  // Set before the first step so that the poll of frame 1 ends "check". On frame 2 no attempt is
  // open, so the same answer produces no second reply.
  http.answerOnPoll = HttpResponse::finished(200, "{\"result\":\"ok\"}");
  http.send(HttpRequest::get("check"), [&](const HttpReply& r) { j.add("reply " + r.response.body + "@" + frameOf(world)); });
  // Queued before the step, while the reply is queued only during the poll, so "posted@1" comes
  // before it. Both precede "start@1", as the queue is drained before a new script starts.
  world.mainThreadQueue().post([&] { j.add("posted@" + frameOf(world)); });
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(j.lines, (std::vector<std::string>{
                         "poll.reachability@1", "poll.http@1", "poll.store@1", "poll.social@1", "posted@1",
                         "reply {\"result\":\"ok\"}@1", "start@1",  // the reply the poll ended, in the same frame
                         "poll.reachability@2", "poll.http@2", "poll.store@2", "poll.social@2"}));
}

// --- store ---------------------------------------------------------------------------------------

TEST(UnavailableStore, InitialisationAndPurchasesFailAsNoStoreOnALaterDrain) {
  World world;
  std::vector<std::string> heard;
  engine::StoreListener listener;
  listener.initialised = [&] { heard.push_back("initialised"); };
  listener.initialiseFailed = [&](const std::string& reason) { heard.push_back("init failed: " + reason); };
  listener.purchaseMade = [&](const engine::StorePurchase& p) { heard.push_back("made " + p.productId); };
  listener.purchaseFailed = [&](const std::string& id, const std::string& reason) {
    heard.push_back("failed " + id + ": " + reason);
  };
  world.store().initialise({{"smallPack", "com.example.small"}, {"largePack", "com.example.large"}}, listener);
  // Asked for before the failed initialisation has been heard; the two failures arrive in the
  // order of the calls.
  world.store().purchase("largePack");
  EXPECT_TRUE(heard.empty());
  bool restored = false;
  // Refused through the return value alone: the callback is never called, which the last line
  // checks after two steps.
  EXPECT_FALSE(world.store().restore([&](bool) { restored = true; }));

  world.step(kDt);
  EXPECT_EQ(heard, (std::vector<std::string>{"init failed: no store", "failed largePack: no store"}));
  EXPECT_FALSE(world.store().isInitialised());
  const auto products = world.store().products();
  // The products passed to initialise are listed in their order even with no store behind them,
  // but unavailable and with an empty price.
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[1].id, "largePack");
  EXPECT_EQ(products[1].storeId, "com.example.large");
  EXPECT_FALSE(products[0].available);
  EXPECT_EQ(products[0].price, "");
  world.step(kDt);
  EXPECT_FALSE(restored);
}

TEST(StoreNotices, GoToTheListenerOfTheMomentAndAPurchaseIsConsumedOnlyOnceHeard) {
  World world;
  auto owned = std::make_unique<ScriptedStore>(world.mainThreadQueue());
  ScriptedStore& store = *owned;
  world.setStore(std::move(owned));
  std::vector<std::string> heard;
  // Each callback copies `name`, since the parameter is gone once the listener is returned, but
  // refers to `heard`, which outlives the store's use of it.
  auto listenerNamed = [&](std::string name, engine::Owner owner) {
    engine::StoreListener l;
    l.initialised = [&heard, name] { heard.push_back(name + " initialised"); };
    l.purchaseMade = [&heard, name](const engine::StorePurchase& p) {
      heard.push_back(name + " made " + p.productId + " " + p.transactionId);
    };
    l.purchaseFailed = [&heard, name](const std::string& id, const std::string& why) {
      heard.push_back(name + " failed " + id + " " + why);
    };
    l.owner = std::move(owner);
    return l;
  };
  auto firstScene = std::make_shared<engine::Lifetime>();
  store.initialise({{"smallPack", "com.example.small"}}, listenerNamed("first", engine::Owner(firstScene)));
  store.notifyInitialised();
  world.step(kDt);

  // The first listener's scene goes; a purchase answered now is heard by nobody and not consumed.
  firstScene->alive = false;
  int consumed = 0;
  // The second argument runs only after a listener has heard the purchase. With the only
  // listener's owner gone, t1 is never consumed, not even when another listener comes later.
  store.notifyPurchaseMade({"smallPack", "t1", {}}, [&] { ++consumed; });
  world.step(kDt);
  EXPECT_EQ(consumed, 0);

  // A notice already on its way when the next scene's listener comes goes to that listener.
  store.notifyPurchaseMade({"smallPack", "t2", {}}, [&] {
    // Written to the same list as the listener's lines, so the comparison also proves that
    // consuming comes after hearing.
    heard.push_back("consumed t2");
    ++consumed;
  });
  store.notifyPurchaseFailed("largePack", "UserCancelled");
  // Set after both notices were queued but before the drain. They still reach "second", because
  // the listener is looked up at delivery and not when the notice is sent.
  store.setListener(listenerNamed("second", {}));
  world.step(kDt);
  EXPECT_EQ(heard, (std::vector<std::string>{"first initialised", "second made smallPack t2", "consumed t2",
                                             "second failed largePack UserCancelled"}));
  EXPECT_EQ(consumed, 1);
}

// --- social network ------------------------------------------------------------------------------

TEST(OfflineSocial, InitialisesButEveryLoginAndRequestFailsOnALaterDrain) {
  World world;
  engine::SocialClient& social = world.social();
  std::vector<std::string> heard;
  // Asks the client from inside the callback, which shows that it already counts as initialised by
  // the time the callback runs.
  social.initialise([&] { heard.push_back(social.isInitialised() ? "initialised" : "not initialised"); },
                    [&](bool) { heard.push_back("hidden"); });
  social.logIn({"public_profile", "email", "user_friends"}, [&](const engine::SocialLoginResult& r) {
    heard.push_back(std::string(r.outcome == engine::SocialLoginResult::Outcome::Failed ? "login failed: " : "login: ") +
                    r.error);
  });
  social.graphRequest({"/me/apprequests", engine::GraphMethod::Get, {}},
                      [&](const engine::GraphResult& r) { heard.push_back("graph: " + r.error); });
  engine::AppRequest ask;
  ask.message = "Help me out!";
  ask.action = engine::AppRequest::Action::AskFor;
  ask.data = "askForHelp";
  social.appRequest(ask, [&](const engine::AppRequestResult& r) {
    // An empty request id is how the result tells that no request went out.
    heard.push_back("app request: " + r.error + (r.requestId.empty() ? ", none sent" : ", sent"));
  });
  // Still false straight after initialise: the state changes at the drain, together with the
  // callback.
  EXPECT_FALSE(social.isInitialised());
  EXPECT_TRUE(heard.empty());

  world.step(kDt);
  EXPECT_EQ(heard, (std::vector<std::string>{"initialised", "login failed: no social network",
                                             "graph: no social network", "app request: no social network, none sent"}));
  EXPECT_TRUE(social.isInitialised());
  EXPECT_FALSE(social.isLoggedIn());
  EXPECT_FALSE(social.accessToken().has_value());

  // The client is ready even when whoever started it is gone; only the callback is dropped.
  World other;
  auto gone = std::make_shared<engine::Lifetime>();
  bool called = false;
  other.social().initialise([&] { called = true; }, {}, engine::Owner(gone));
  // The owner goes between the call and the drain, so initialisation is already under way when its
  // callback loses its owner.
  gone->alive = false;
  other.step(kDt);
  EXPECT_TRUE(other.social().isInitialised());
  EXPECT_FALSE(called);
}

// --- installing services -----------------------------------------------------------------------

TEST(WorldServices, AServiceMustUseTheWorldsQueueAndNullPutsTheDefaultBack) {
  World world;
  EXPECT_FALSE(world.reachability().reachable()) << "a world has no network unless one is installed";

  // A queue this world does not drain: callbacks posted there would not run in its steps, so each
  // setter that takes a queue-bound service throws.
  MainThreadQueue elsewhere;
  Journal j;
  EXPECT_THROW(world.setHttp(std::make_unique<ScriptedHttp>(elsewhere, j, world)), std::invalid_argument);
  EXPECT_THROW(world.setStore(std::make_unique<ScriptedStore>(elsewhere)), std::invalid_argument);
  EXPECT_THROW(world.setSocial(std::make_unique<JournalSocial>(elsewhere, j, world)), std::invalid_argument);

  world.setHttp(std::make_unique<ScriptedHttp>(world.mainThreadQueue(), j, world));
  // Replaces the client before any step, so it is never polled. The request below is then answered
  // with "no network", as in a world where no client was installed.
  world.setHttp(nullptr);
  std::string error;
  world.http().send(HttpRequest::get("x"), [&](const HttpReply& r) { error = r.response.error; });
  world.step(kDt);
  EXPECT_EQ(error, "no network");
  EXPECT_TRUE(j.lines.empty()) << "the refused and the replaced clients were never polled";
}

}  // namespace
