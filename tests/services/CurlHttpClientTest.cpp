/*
 * Runs the curl-based HTTP client against real HTTPS servers on the loopback address, with
 * certificates made for the tests. Net puts the client into a headless world and steps frames,
 * because a reply's callback runs from the main thread's queue and not from the network's side. A
 * typical test starts a server, sends through Net, runs frames until the expected number of
 * attempts has ended, then compares the recorded replies with what the server saw. This covers the
 * encoding of requests, resending, certificate checks, the outcome of each transport failure, and
 * what becomes of attempts under way when they are cancelled or the client is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackHttps.h"
#include "support/TestFolder.h"
#include "engine/HeadlessRuntime.h"
#include "services/CurlHttpClient.h"

using engine::FormField;
using engine::HttpOutcome;
using engine::HttpReply;
using engine::HttpRequest;
using services::CurlHttpClient;
using test_support::Credentials;
using test_support::LoopbackHttpsServer;
using namespace std::chrono_literals;

namespace {

// The authority every test server's certificate comes from, made once for the run.
const Credentials& testAuthority() {
  // The server certificates and the CA file come from separate calls, so both must get the same
  // key pair. A new authority on each call would make every verification fail.
  static const Credentials ca = test_support::makeAuthority("passo test authority");
  return ca;
}

std::filesystem::path authorityFile(const Credentials& ca = testAuthority()) {
  const auto file = test_support::freshTestFolder("http") / "ca.pem";
  test_support::writeCertificate(ca, file);
  return file;
}

CurlHttpClient::Options trusting(std::filesystem::path caFile) {
  CurlHttpClient::Options o;
  o.caFile = std::move(caFile);
  return o;
}

// One attempt's end as the game saw it, with the frame its callback ran in.
struct Ended {
  HttpReply reply;
  std::uint64_t frame;
};

// A headless world whose HTTP client is a CurlHttpClient, run frame by frame in real time.
class Net {
 public:
  explicit Net(CurlHttpClient::Options options) {
    // The world takes ownership in setHttp, so client_ is only an observer. It has to be fetched
    // before the move empties the local pointer.
    auto client = std::make_unique<CurlHttpClient>(world().mainThreadQueue(), std::move(options));
    client_ = client.get();
    world().setHttp(std::move(client));
    rt_.stepFrame();
  }

  engine::World& world() { return rt_.world(); }
  CurlHttpClient* client() const { return client_; }
  std::uint64_t frame() { return world().time().frame; }

  // Sends the request; every attempt's end is recorded, and `then` (if any) runs after.
  void send(HttpRequest request, engine::Owner owner = {}, std::function<void(const HttpReply&)> then = {}) {
    // Set only while send() is on the stack, so the callback can tell if it was called from inside
    // it. A callback run that way could surprise a caller that is not yet ready for the answer.
    insideSend_ = true;
    world().http().send(
        std::move(request),
        [this, then = std::move(then)](const HttpReply& r) {
          EXPECT_FALSE(insideSend_) << "a callback ran inside send()";
          // Recorded before `then` runs, so when `then` sends the attempt again, this end already
          // stands ahead of the next one. The callback serves every attempt of the request, and so
          // adds one entry for each.
          ended.push_back(Ended{r, frame()});
          if (then) then(r);
        },
        std::move(owner));
    insideSend_ = false;
  }

  // Runs frames until `done` holds, or the wall-clock limit passes; true when it held.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame. With a condition that never holds, this simply runs frames for the length
    // of the limit.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      rt_.stepFrame();
      // Gives the network and the server's threads time to work, instead of spinning through
      // frames.
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  bool runUntilEnded(std::size_t count, std::chrono::milliseconds limit = 10s) {
    return runUntil([&] { return ended.size() >= count; }, limit);
  }

  // Takes the client out of the world, as a shutdown does: the world's default takes its place.
  void dropClient() {
    world().setHttp(nullptr);
    // The world owned the client, so the old pointer must not be kept. client() returns null from
    // here on.
    client_ = nullptr;
  }

  // Declared before rt_ and so destroyed after it: a callback that runs while the world is torn
  // down still finds the vector.
  std::vector<Ended> ended;

 private:
  engine::HeadlessRuntime rt_;
  CurlHttpClient* client_ = nullptr;
  bool insideSend_ = false;
};

// A route that answers with the status in the path ("/status/404/..."), the method and path in
// the body, and a header the test can check came through.
void answerWithStatusFromPath(LoopbackHttpsServer& server) {
  // The first group of the pattern is the status; whatever follows it only makes paths distinct. A
  // POST of "status=0-" to /status/503/setuser.php is answered 503 with "POST
  // /status/503/setuser.php 9 bytes". Without a body the size is left out.
  auto answer = [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1].str());
    res.set_content(req.method + " " + req.path + (req.body.empty() ? "" : " " + std::to_string(req.body.size()) + " bytes"),
                    "text/plain");
  };
  server.get(R"(/status/(\d+)(/.*)?)", answer);
  server.post(R"(/status/(\d+)(/.*)?)", answer);
}

}  // namespace

// --- Requests and replies -----------------------------------------------------------------------

TEST(CurlHttpClient, RequestsArriveAsSentAndEveryReplyComesBackThroughTheQueueOnALaterFrame) {
  struct Case {
    const char* name;
    HttpRequest request;
    std::string body;          // as the server must receive it
    std::string query;         // as the server must receive it
    int status;                // as the server answers
  };
  const std::vector<FormField> signedForm{
      {"fbx", "0"}, {"id_app", "17"}, {"status", "3-1-2-"}, {"coins", "250"}, {"k", "0cc175b9c0f1b6a831c399e269772661"}};
  // Chosen for what form encoding can get wrong. A space must become %20, not "+", and a real "+"
  // becomes %2B. "€" is three UTF-8 bytes and gives %E2%82%AC. Names are escaped like values, so
  // "a=b" becomes a%3Db, and an empty value keeps its "empty=".
  const std::vector<FormField> awkwardForm{
      {"tipo_op", "compra vite & energia"}, {"costo", "0,99 €"}, {"a=b", "c+d%e"}, {"empty", ""}, {"coins_usati", "-30"},
      {"line", "one\ntwo"}};
  // Each case needs a path of its own, because the checks below find the server's record by path
  // and the reply by URL.
  const std::vector<Case> cases{
      {"get with a query", HttpRequest::get("/status/200/check_conn.php?check=1"), "", "check=1", 200},
      {"signed post", HttpRequest::post("/status/200/upuser.php", signedForm),
       "fbx=0&id_app=17&status=3-1-2-&coins=250&k=0cc175b9c0f1b6a831c399e269772661", "", 200},
      {"fields that need escaping", HttpRequest::post("/status/200/set_use_coins.php", awkwardForm),
       "tipo_op=compra%20vite%20%26%20energia&costo=0%2C99%20%E2%82%AC&a%3Db=c%2Bd%25e&empty=&coins_usati=-30&line=one%0Atwo",
       "", 200},
      {"post of no fields", HttpRequest::post("/status/200/empty", {}), "", "", 200},
      {"a reply whatever its status", HttpRequest::get("/status/404/missing.php"), "", "", 404},
      {"a server error is a reply too", HttpRequest::post("/status/503/setuser.php", {{"status", "0-"}}), "status=0-", "",
       503},
  };

  LoopbackHttpsServer server(test_support::makeServerCredentials(testAuthority(), "IP:127.0.0.1"));
  answerWithStatusFromPath(server);
  server.start();
  Net net(trusting(authorityFile()));

  // All at once: the transfers run side by side and each reply finds its own request.
  const std::uint64_t sentIn = net.frame();
  for (const Case& c : cases) {
    HttpRequest r = c.request;
    // Only the copy gets the server's address; the case keeps its relative URL, which the checks
    // use again.
    r.url = server.url(r.url);
    net.send(std::move(r));
  }
  // No frame has run since the sends, so even a reply that has already arrived must still be
  // waiting in the queue.
  EXPECT_TRUE(net.ended.empty());
  ASSERT_TRUE(net.runUntilEnded(cases.size()));

  const std::vector<test_support::SeenRequest> seen = server.seen();
  ASSERT_EQ(seen.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a "?" find gives npos, and substr then returns the whole URL.
    const std::string path = c.request.url.substr(0, c.request.url.find('?'));
    // The transfers run side by side, so neither the server's list nor the replies need follow the
    // order of sending.
    const auto s = std::find_if(seen.begin(), seen.end(), [&](const auto& x) { return x.path == path; });
    ASSERT_NE(s, seen.end());
    const bool post = c.request.method == engine::HttpMethod::Post;
    EXPECT_EQ(s->method, post ? "POST" : "GET");
    EXPECT_EQ(s->query, c.query);
    EXPECT_EQ(s->body, c.body);
    if (post) {
      EXPECT_EQ(s->contentType, "application/x-www-form-urlencoded");
      std::vector<std::pair<std::string, std::string>> sent;
      for (const FormField& f : c.request.form) sent.emplace_back(f.name, f.value);
      EXPECT_EQ(s->form, sent) << "the server reads back every field, in order";
    }

    const auto e = std::find_if(net.ended.begin(), net.ended.end(),
                                [&](const Ended& x) { return x.reply.request().url == server.url(c.request.url); });
    ASSERT_NE(e, net.ended.end());
    const engine::HttpResponse& r = e->reply.response;
    EXPECT_EQ(r.outcome, HttpOutcome::Finished) << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, std::string(post ? "POST " : "GET ") + path + (c.body.empty() ? "" : " " + std::to_string(c.body.size()) + " bytes"));
    EXPECT_EQ(e->reply.resends, 0);
    EXPECT_GT(e->frame, sentIn) << "a reply is handled on a frame after the one that sent";
  }
  EXPECT_EQ(net.client()->inFlight(), 0u);
}

TEST(CurlHttpClient, ARequestsOwnHeadersGoOutAndOneThatWouldBreakALineIsNeverSent) {
  LoopbackHttpsServer server(test_support::makeServerCredentials(testAuthority(), "IP:127.0.0.1"));
  // Both headers are echoed with a bar between them, so "Bearer tok-1|" also shows that no Evil
  // header arrived.
  server.get("/me", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("Evil"), "text/plain");
  });
  server.start();
  Net net(trusting(authorityFile()));
  HttpRequest good = HttpRequest::get(server.url("/me"));
  good.headers = {{"Authorization", "Bearer tok-1"}};
  net.send(good);
  ASSERT_TRUE(net.runUntilEnded(1));
  EXPECT_EQ(net.ended[0].reply.response.body, "Bearer tok-1|");

  // A line break in a value would begin a second header, one in a name would split the line, and
  // an empty name makes no header at all. Each has to end as an error through the usual callback
  // instead of vanishing.
  for (const FormField& bad : {FormField{"Authorization", "Bearer x\r\nEvil: 1"}, FormField{"Evil:\nX", "1"}, FormField{"", "1"}}) {
    HttpRequest r = HttpRequest::get(server.url("/me"));
    r.headers = {bad};
    net.send(r);
  }
  // The count includes the good request's reply: one and three make four, which puts the refused
  // ones at indexes 1 to 3.
  ASSERT_TRUE(net.runUntilEnded(4));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(net.ended[i].reply.response.outcome, HttpOutcome::Error) << i;
  EXPECT_EQ(server.seen().size(), 1u) << "only the good request reached the server";
}

TEST(CurlHttpClient, AnAttemptSentAgainGoesOutAsItWasAndCountsItsResends) {
  LoopbackHttpsServer server(test_support::makeServerCredentials(testAuthority(), "IP:127.0.0.1"));
  // Atomic because the handler runs on the server's side while the test's thread goes on stepping
  // frames.
  std::atomic<int> calls = 0;
  server.post("/upuser.php", [&](const httplib::Request&, httplib::Response& res) {
    // The counter goes up before the comparison, so calls 1 and 2 are answered 503 and call 3 gets
    // 200.
    const bool busy = ++calls < 3;
    res.status = busy ? 503 : 200;
    res.set_content(busy ? "busy" : R"({"risp":"ok"})", "application/json");
  });
  server.start();
  Net net(trusting(authorityFile()));

  HttpRequest request = HttpRequest::post(server.url("/upuser.php"), {{"fbx", "0"}, {"id_app", "9"}, {"k", "ff"}});
  request.timeout = 5s;
  // Resending from inside the callback is the case of interest. It stops by itself at the first
  // reply that is not 503, which makes three attempts in all.
  net.send(request, {}, [&](const HttpReply& r) {
    if (r.response.status == 503) net.world().http().resend(r);
  });
  ASSERT_TRUE(net.runUntilEnded(3));

  ASSERT_EQ(net.ended.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The first attempt has 0 resends, the next 1 and the last 2, the same as its index.
    EXPECT_EQ(net.ended[i].reply.resends, i);
    EXPECT_EQ(net.ended[i].reply.response.status, i < 2 ? 503 : 200);
  }
  EXPECT_EQ(net.ended[2].reply.response.body, R"({"risp":"ok"})");
  EXPECT_LT(net.ended[0].frame, net.ended[1].frame);
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& s : seen) EXPECT_EQ(s.body, "fbx=0&id_app=9&k=ff");
}

// --- Certificates -------------------------------------------------------------------------------

TEST(CurlHttpClient, TheServersCertificateMustVerifyForTheHostAskedFor) {
  const Credentials otherAuthority = test_support::makeAuthority("somebody else's authority");
  struct Case {
    const char* name;
    std::function<Credentials()> serverCredentials;
    std::optional<const Credentials*> trusted;  // none: the system's authorities
    HttpOutcome outcome;
  };
  const Credentials& ca = testAuthority();
  // Each failing case spoils one thing and leaves the others in order: the CA file, the signer,
  // the host name or the dates. The error can then be put down to that one check.
  const std::vector<Case> cases{
      {"signed by the authority trusted, for 127.0.0.1",
       [&] { return test_support::makeServerCredentials(ca, "IP:127.0.0.1,DNS:localhost"); }, &ca, HttpOutcome::Finished},
      {"no CA file: the system does not know the authority",
       [&] { return test_support::makeServerCredentials(ca, "IP:127.0.0.1"); }, std::nullopt, HttpOutcome::Error},
      {"signed by an authority not trusted",
       [&] { return test_support::makeServerCredentials(otherAuthority, "IP:127.0.0.1"); }, &ca, HttpOutcome::Error},
      {"for another host", [&] { return test_support::makeServerCredentials(ca, "DNS:game.example.com"); }, &ca,
       HttpOutcome::Error},
      {"expired", [&] { return test_support::makeServerCredentials(ca, "IP:127.0.0.1", -10, -1); }, &ca, HttpOutcome::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpsServer server(c.serverCredentials());
    answerWithStatusFromPath(server);
    server.start();
    // The first star opens the optional and the second follows the pointer. Without an authority
    // the options stay at their defaults, with no CA file named.
    Net net(c.trusted ? trusting(authorityFile(**c.trusted)) : CurlHttpClient::Options{});
    net.send(HttpRequest::get(server.url("/status/200/check_conn.php?check=1")));
    ASSERT_TRUE(net.runUntilEnded(1));
    const engine::HttpResponse& r = net.ended[0].reply.response;
    EXPECT_EQ(r.outcome, c.outcome) << r.error;
    if (c.outcome == HttpOutcome::Error) {
      EXPECT_FALSE(r.error.empty());
      EXPECT_EQ(server.seenCount(), 0u) << "nothing is sent to a server that did not prove who it is";
    } else {
      EXPECT_EQ(r.status, 200);
    }
  }
}

// --- Failures of the transport ------------------------------------------------------------------

TEST(CurlHttpClient, EachWayTheTransportFailsEndsTheAttemptWithItsOwnOutcome) {
  LoopbackHttpsServer server(test_support::makeServerCredentials(testAuthority(), "IP:127.0.0.1"));
  server.get("/never", [&](const httplib::Request&, httplib::Response& res) {
    // Keeps the handler from answering until the server is released, so the connection and the
    // handshake succeed and only the reply is missing.
    server.waitForRelease();
    res.set_content("too late", "text/plain");
  });
  server.get("/large", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(5000, 'x'), "text/plain");
  });
  server.start();
  // With its queue full, a listener leaves the TCP connection itself pending. With room in it, the
  // system completes the connection though nobody accepts it, and then only the TLS handshake is
  // missing. Both must count as connecting, and so end as ConnectTimedOut.
  const test_support::SilentListener unanswered(test_support::SilentListener::Queue::Full);
  const test_support::SilentListener noHandshake(test_support::SilentListener::Queue::Room);
  const std::string refused = "https://127.0.0.1:" + std::to_string(test_support::unusedLoopbackPort()) + "/";

  struct Case {
    const char* name;
    std::string url;
    std::optional<std::chrono::milliseconds> connectTimeout, timeout;
    HttpOutcome outcome;
    // Part of the error text that must appear. "onnect" and "esolve" lack their first letter so
    // that a capital or a small one will match. An empty string asks only that there be some text.
    const char* errorHas;
  };
  // The limits are set apart so that only one can be the cause. The two connect cases allow 300 ms
  // to connect but 20 s in all, while /never allows 2 s to connect and 500 ms in all.
  const std::vector<Case> cases{
      {"nobody listens on the port", refused, std::nullopt, std::nullopt, HttpOutcome::Error, "onnect"},
      {"a host that does not exist", "https://passo-server.invalid/setuser.php", 2s, 4s, HttpOutcome::Error, "esolve"},
      {"the connection is never answered",
       "https://127.0.0.1:" + std::to_string(unanswered.port()) + "/", 300ms, 20s, HttpOutcome::ConnectTimedOut, ""},
      {"connected, but the TLS handshake never comes",
       "https://127.0.0.1:" + std::to_string(noHandshake.port()) + "/", 300ms, 20s, HttpOutcome::ConnectTimedOut, ""},
      {"connected, but the reply never comes", server.url("/never"), 2s, 500ms, HttpOutcome::TimedOut, ""},
      {"a reply longer than the client takes", server.url("/large"), std::nullopt, std::nullopt, HttpOutcome::Error,
       "longer than 1000 bytes"},
      {"not a URL the client follows", "file:///etc/passwd", std::nullopt, std::nullopt, HttpOutcome::Error, ""},
  };

  CurlHttpClient::Options options = trusting(authorityFile());
  // The 5000 bytes of /large exceed this, and the number must turn up in the error text.
  options.maxBodyBytes = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Net net(options);
    HttpRequest request = HttpRequest::get(c.url);
    request.connectTimeout = c.connectTimeout;
    request.timeout = c.timeout;
    const auto start = std::chrono::steady_clock::now();
    net.send(request);
    // Well before the client's own limits (10 s to connect, 30 s in all), so that a request's own
    // limits are shown to be the ones that count.
    ASSERT_TRUE(net.runUntilEnded(1, 6s));
    const auto took = std::chrono::steady_clock::now() - start;
    const engine::HttpResponse& r = net.ended[0].reply.response;
    EXPECT_EQ(r.outcome, c.outcome) << r.error;
    EXPECT_FALSE(r.error.empty());
    if (*c.errorHas != '\0') {
      EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    }
    // Holds for /large too: what had arrived before the limit was passed is not handed over as a
    // cut-off body.
    EXPECT_TRUE(r.body.empty());
    if (c.timeout) {
      // Two seconds of slack for a slow machine: the 500 ms case has to end in under 2.5 s.
      EXPECT_LT(took, *c.timeout + 2s);
    }
  }
}

// --- The end of the client ----------------------------------------------------------------------

TEST(CurlHttpClient, AttemptsUnderWayEndAsAbortedWhenCancelledOrWhenTheClientGoes) {
  enum class End { Cancel, DestroyClient };
  struct Case {
    const char* name;
    End end;
    bool ownerGone;  // the owner of the request is destroyed before the world drains
  };
  const std::vector<Case> cases{
      {"cancelled", End::Cancel, false},
      {"the client destroyed", End::DestroyClient, false},
      {"the client destroyed after the owner", End::DestroyClient, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpsServer server(test_support::makeServerCredentials(testAuthority(), "IP:127.0.0.1"));
    server.get("/never", [&](const httplib::Request&, httplib::Response& res) {
      server.waitForRelease();
      res.set_content("too late", "text/plain");
    });
    answerWithStatusFromPath(server);
    server.start();
    Net net(trusting(authorityFile()));
    auto owner = std::make_shared<engine::Lifetime>();
    net.send(HttpRequest::get(server.url("/never")), engine::Owner(owner));
    net.send(HttpRequest::get(server.url("/never")));
    // Waiting for both requests to arrive makes sure the transfers are really under way. Ending
    // them sooner might catch them still connecting, which is a different case.
    ASSERT_TRUE(net.runUntil([&] { return server.seenCount() == 2; })) << "both requests reach the server";
    EXPECT_EQ(net.client()->inFlight(), 2u);

    if (c.end == End::Cancel) {
      net.client()->cancelAll();
      // The count drops at once, although the callbacks for these two attempts have yet to run.
      EXPECT_EQ(net.client()->inFlight(), 0u);
    } else {
      net.dropClient();
    }
    // The flag falls after the client has gone but before a frame runs. The owner must therefore
    // be looked at when the callback is due, not just when the end is queued.
    if (c.ownerGone) owner->alive = false;
    EXPECT_TRUE(net.ended.empty()) << "the ends are reported through the queue, not at once";
    // The result is ignored on purpose: this runs frames for 100 ms, long enough for a callback
    // too many to show up.
    net.runUntil([] { return false; }, 100ms);

    // With its owner gone, the first request's callback is dropped, and only the request sent
    // without an owner reports its end.
    ASSERT_EQ(net.ended.size(), c.ownerGone ? 1u : 2u);
    for (const Ended& e : net.ended) EXPECT_EQ(e.reply.response.outcome, HttpOutcome::Aborted) << e.reply.response.error;

    if (c.end == End::Cancel) {
      // The client goes on taking requests.
      net.ended.clear();
      net.send(HttpRequest::get(server.url("/status/200/after")));
      ASSERT_TRUE(net.runUntilEnded(1));
      EXPECT_EQ(net.ended[0].reply.response.outcome, HttpOutcome::Finished);
      EXPECT_EQ(net.ended[0].reply.response.status, 200);
    }
  }
}
