// The development social network over HTTPS: logins hand out tokens that every other call needs and
// that expire; friends send each other application requests, which only their recipient reads and
// deletes, in the Graph API's shapes.

#include <httplib.h>

#include <algorithm>
#include <atomic>

#include "ServerTestSupport.h"
#include "server/SocialService.h"

namespace {

using namespace server_test;
using nlohmann::json;

// A status of 0 with a null body stands for a call that got no HTTP response at all, as answer()
// returns it.
struct Call {
  int status = 0;
  json body;
};

class SocialNetwork : public testing::Test {
 protected:
  SocialNetwork()
      : running_(test_support::freshTestFolder("server") / "data", "", {}, 0, socialOptions()),
        client_("127.0.0.1", running_.server().port()) {
    // The server signs for itself, so its own certificate file serves as the trusted authority.
    // Verification stays on, and a wrong certificate would make every call return status 0.
    client_.set_ca_cert_path(running_.server().files().certificateFile.c_str());
    client_.enable_server_certificate_verification(true);
  }

  server::SocialOptions socialOptions() {
    server::SocialOptions o;
    o.tokenLifetime = std::chrono::seconds(3600);
    // The service reads the time through this callback, so a test can let tokens expire by moving
    // now_ and need not wait.
    o.now = [this] { return now_.load(); };
    return o;
  }

  static Call answer(const httplib::Result& r) {
    if (!r) return {};
    // The last argument turns parse exceptions off: a body that is not JSON becomes a discarded
    // value, and the status can still be checked.
    return {r->status, json::parse(r->body, nullptr, false)};
  }
  // An empty token sends no Authorization header at all, which differs from sending a header with
  // an empty token.
  static httplib::Headers bearer(const std::string& token) {
    return token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
  }
  Call get(const std::string& path, const std::string& token) {
    return answer(client_.Get("/social/" + path, bearer(token)));
  }
  Call post(const std::string& path, const std::string& token, const std::string& form) {
    return answer(client_.Post("/social/" + path, bearer(token), form, "application/x-www-form-urlencoded"));
  }
  Call remove(const std::string& id, const std::string& token) {
    return answer(client_.Delete("/social/" + id, bearer(token)));
  }

  struct User {
    std::string id, token;
  };
  // The name goes into the form unencoded, so callers pass plain names without spaces or signs. A
  // field missing from the reply becomes an empty string.
  User login(const std::string& name) {
    const Call c = post("login", "", "name=" + name + "&scope=public_profile,email,user_friends");
    EXPECT_EQ(c.status, 200) << c.body.dump();
    return {c.body.value("user_id", ""), c.body.value("access_token", "")};
  }
  void befriend(const User& a, const std::string& bName) {
    EXPECT_EQ(post("me/friends", a.token, "name=" + bName).status, 200);
  }
  json requestsOf(const User& u) {
    const Call c = get("me/apprequests", u.token);
    EXPECT_EQ(c.status, 200) << c.body.dump();
    return c.body["data"];
  }

  // Counted in microseconds: the lifetime of 3600 seconds is 3'600'000'000 here. It is atomic
  // because the server's threads may read it while a test moves it. It must stay declared before
  // running_, whose clock callback reads it, just as running_ must precede client_, which needs
  // its port.
  std::atomic<std::int64_t> now_{1'700'000'000'000'000};
  TestServer running_;
  httplib::SSLClient client_;
};

TEST_F(SocialNetwork, ALoginByNameKeepsTheUserAndHandsOutANewTokenEachTime) {
  const User first = login("Alice");
  const User again = login("Alice");
  const User bob = login("Bob");
  EXPECT_FALSE(first.id.empty());
  EXPECT_EQ(first.id, again.id);
  EXPECT_NE(first.id, bob.id);
  EXPECT_NE(first.token, again.token);
  EXPECT_GE(first.token.size(), 32u);
  // Both tokens of the user work.
  EXPECT_EQ(get("me", first.token).body.value("name", ""), "Alice");
  EXPECT_EQ(get("me", again.token).body.value("id", ""), first.id);
  // The login asked for three permissions in its scope, separated by commas, and the same number
  // must come back.
  const Call perms = get("me/permissions", first.token);
  EXPECT_EQ(perms.body["data"].size(), 3u) << perms.body.dump();

  // In order: an empty name, a leading space, a line break inside, no name field at all, and a
  // name of 43 characters.
  for (const char* bad : {"name=", "name=%20Alice", "name=a%0Ab", "", "name=ThisNameIsFarTooLongForAnyoneToTypeInTheBox"}) {
    const Call c = post("login", "", bad);
    EXPECT_EQ(c.status, 400) << bad;
    EXPECT_TRUE(c.body.contains("error")) << bad;
  }
}

TEST_F(SocialNetwork, EveryCallButTheLoginNeedsAKnownTokenThatHasNotExpired) {
  const User alice = login("Alice");
  ASSERT_FALSE(alice.token.empty());
  // The token with its first character changed (to one it cannot already be).
  const std::string unknown = (alice.token[0] == 'x' ? "y" : "x") + alice.token.substr(1);
  // Half a token is the first 20 characters of a real one, so matching a token by its beginning
  // would be caught here.
  const struct {
    const char* what;
    std::string token;
  } refused[] = {{"no token", ""}, {"an unknown token", unknown}, {"half a token", alice.token.substr(0, 20)}};
  for (const auto& r : refused) {
    // The recipient "1" and the request "1_1" belong to nothing made here, yet the answer must be
    // 401 and not 400 or 404: a caller without a valid token learns nothing about what exists.
    for (const Call& c : {get("me", r.token), get("me/apprequests", r.token), get("me/friends", r.token),
                          post("me/apprequests", r.token, "to=1&data=x"), remove("1_1", r.token)}) {
      EXPECT_EQ(c.status, 401) << r.what;
      EXPECT_EQ(c.body["error"].value("type", ""), "OAuthException") << r.what;
    }
  }
  EXPECT_EQ(get("me", alice.token).status, 200);
  // Moves the clock to 3599 seconds after the login, where the token still works. One more second
  // makes exactly 3600, and there it is already refused: the lifetime excludes its end.
  now_ += 3'599'000'000;
  EXPECT_EQ(get("me", alice.token).status, 200);
  now_ += 1'000'000;
  const Call expired = get("me", alice.token);
  EXPECT_EQ(expired.status, 401);
  // 190 is the Graph API's code for an access token that is invalid or has expired.
  EXPECT_EQ(expired.body["error"].value("code", 0), 190);
  // A new login gives a working token again.
  EXPECT_EQ(get("me", login("Alice").token).status, 200);
  // No token nor form ever reaches the log.
  for (const std::string& line : running_.log()) EXPECT_EQ(line.find(alice.token), std::string::npos) << line;
}

TEST_F(SocialNetwork, RequestsGoToFriendsWhoAloneReadAndDeleteThem) {
  const User alice = login("Alice");
  const User bob = login("Bob");
  const User carol = login("Carol");
  // Only Alice's side makes the friendship; the list is then read with Bob's token to show that it
  // holds for him too.
  befriend(alice, "Bob");
  // Friendship goes both ways; Carol is nobody's friend.
  const Call bobsFriends = get("me/friends", bob.token);
  ASSERT_EQ(bobsFriends.body["data"].size(), 1u);
  EXPECT_EQ(bobsFriends.body["data"][0].value("name", ""), "Alice");

  const Call ask = post("me/apprequests", alice.token,
                        "message=Ask%20for%20lives%21&to=" + bob.id +
                            "&data=richiestaVita&title=Select%20friends&action_type=askfor&object_id=life");
  ASSERT_EQ(ask.status, 200) << ask.body.dump();
  const std::string request = ask.body.value("request", "");
  EXPECT_FALSE(request.empty());
  EXPECT_EQ(ask.body["to"], json::array({bob.id}));

  // A stranger cannot be sent anything, and nothing is stored of a refused request.
  const Call stranger = post("me/apprequests", alice.token, "to=" + bob.id + "," + carol.id + "&data=richiestaVita");
  // Bob is a friend and Carol is not, so one bad recipient refuses the whole request. Bob's list,
  // read below, must still hold only the first request.
  EXPECT_EQ(stranger.status, 400);
  EXPECT_EQ(post("me/apprequests", alice.token, "data=richiestaVita").status, 400);

  const json bobs = requestsOf(bob);
  ASSERT_EQ(bobs.size(), 1u) << bobs.dump();
  EXPECT_EQ(bobs[0].value("data", ""), "richiestaVita");
  EXPECT_EQ(bobs[0]["from"].value("id", ""), alice.id);
  EXPECT_EQ(bobs[0]["from"].value("name", ""), "Alice");
  const std::string id = bobs[0].value("id", "");
  // The sender gets one request number, while the recipient's entry has an id that starts with
  // that number and an underscore. Deleting needs the longer id.
  EXPECT_EQ(id.rfind(request + "_", 0), 0u) << id;
  EXPECT_TRUE(requestsOf(alice).empty());
  EXPECT_TRUE(requestsOf(carol).empty());

  // Neither the sender nor a stranger deletes it; the recipient does, once.
  EXPECT_EQ(remove(id, carol.token).status, 404);
  EXPECT_EQ(remove(id, alice.token).status, 404);
  EXPECT_EQ(requestsOf(bob).size(), 1u);
  const Call deleted = remove(id, bob.token);
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body, json({{"success", true}}));
  EXPECT_TRUE(requestsOf(bob).empty());
  EXPECT_EQ(remove(id, bob.token).status, 404);
}

TEST_F(SocialNetwork, APostThatSaysDeleteDeletesAndAReadKeepsTheOrderOfSending) {
  const User alice = login("Alice");
  const User bob = login("Bob");
  befriend(bob, "Alice");
  for (const char* data : {"richiestaVita", "accettaVita", "somethingElse"}) {
    // One second between the posts gives each request a different time, so the order of sending is
    // well defined.
    now_ += 1'000'000;
    ASSERT_EQ(post("me/apprequests", bob.token, "to=" + alice.id + "&data=" + data).status, 200);
  }
  json alices = requestsOf(alice);
  ASSERT_EQ(alices.size(), 3u);
  EXPECT_EQ(alices[0].value("data", ""), "richiestaVita");
  EXPECT_EQ(alices[2].value("data", ""), "somethingElse");
  // Deletes the middle one of three. The last request then moves from index 2 to index 1, which
  // the final check relies on.
  EXPECT_EQ(post(alices[1].value("id", ""), alice.token, "method=delete").status, 200);
  alices = requestsOf(alice);
  ASSERT_EQ(alices.size(), 2u);
  EXPECT_EQ(alices[1].value("data", ""), "somethingElse");
}

}  // namespace

namespace {

// A login takes a name alone, so a server listening beyond loopback serves the development social
// network only when told to; the game's endpoints are served either way.
TEST(SocialNetworkAddress, BeyondLoopbackTheLoginIsServedOnlyWhenAskedFor) {
  // Loopback serves the login without being asked; listening on all addresses serves it only with
  // the option set.
  struct Case {
    const char* listen;
    bool anywhere;
    bool served;
  } cases[] = {{"127.0.0.1", false, true}, {"0.0.0.0", false, false}, {"0.0.0.0", true, true}};
  for (const Case& c : cases) {
    server::ServerOptions options;
    // A fresh folder for each case makes every start a first start, with nothing kept from the
    // case before.
    options.dataDir = test_support::freshTestFolder("server") / "data";
    options.listen = c.listen;
    options.socialAnywhere = c.anywhere;
    // Declared before the server because the sink keeps a pointer to this object, which must
    // outlive whatever may still log.
    LogLines log;
    options.log = log.sink();
    server::GameServer running(options);
    running.start();
    EXPECT_EQ(running.servesSocial(), c.served) << c.listen << " " << c.anywhere;
    // Reached over loopback whatever the address; the certificate names the listening address,
    // which is not what this checks.
    httplib::SSLClient client("127.0.0.1", running.port());
    client.enable_server_certificate_verification(false);
    const auto login = client.Post("/social/login", "name=Alice&scope=public_profile", "application/x-www-form-urlencoded");
    // A refused login must still get an HTTP response; only its status may differ from 200.
    ASSERT_TRUE(login) << c.listen;
    EXPECT_EQ(login->status == 200, c.served) << c.listen << " " << c.anywhere << ": " << login->status;
    const auto check = client.Get("/passo/check_conn.php?check=1");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
    const auto lines = log.lines();
    const bool said = std::any_of(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("--social-anywhere") != std::string::npos; });
    // The log must name the option exactly when the social network is held back, and stay silent
    // about it in the two cases that serve it.
    EXPECT_EQ(said, !c.served) << c.listen;
    running.stop();
  }
}

}  // namespace
