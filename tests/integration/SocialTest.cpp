// Friends on two installations of one machine (two data folders), each the real start scene with
// the game's own clients on libcurl, against the real game server and its development social
// network on loopback over HTTPS: connecting, asking for a life, sending it, taking it, and what the
// player sees when the network or the login is not there.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <thread>
#include <nlohmann/json.hpp>

#include "engine/NetworkReachability.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "online/SocialManager.h"
#include "online/StatusConnectionGUI.h"
#include "progress/StartManager.h"
#include "scenes/Game.h"
#include "scenes/MatchSimulation.h"
#include "OnlineGame.h"
#include "services/CurlHttpClient.h"
#include "services/GraphSocialClient.h"
#include "services/SqliteSettings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each is appended to a friend's name to form a whole row, as in "Anna asked for help. Send
// life?", so the leading space is part of the expected text.
constexpr const char* kAsked = " asked for help. Send life?";
constexpr const char* kGave = " gave your life!";

// The server with its social network, and calls to the network made as its users, for what a
// test sets up or looks at behind the game's back.
struct Network : integration::OnlineGame {
  using OnlineGame::OnlineGame;

  // The port is read from the running server. The result ends in a slash and serves as the graph
  // client's base address.
  std::string socialUrl() { return "https://127.0.0.1:" + std::to_string(server.server().port()) + "/social/"; }
  // The server's own certificate doubles as the trust root, both for the calls made here and for
  // the game's curl clients.
  fs::path caFile() { return server.server().files().certificateFile; }

  // Builds a new connection for each call. Verification stays on, so a call gets a reply only if
  // the server presents a certificate that the file above vouches for.
  std::unique_ptr<httplib::SSLClient> client() {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", server.server().port());
    c->set_ca_cert_path(caFile().c_str());
    c->enable_server_certificate_verification(true);
    return c;
  }
  struct User {
    std::string id, token;
  };
  // With no reply both fields come back empty, and the caller's status check is what then fails.
  // Logging in again under the same name must give the same id, because tests compare ids from
  // separate logins. The name goes into the form unescaped, so it must hold no reserved
  // characters.
  User login(const std::string& name) {
    auto c = client();
    const auto r = c->Post("/social/login", "name=" + name + "&scope=user_friends", "application/x-www-form-urlencoded");
    const json j = json::parse(r ? r->body : "{}");
    return {j.value("user_id", ""), j.value("access_token", "")};
  }
  // Returns void because ASSERT_TRUE needs that. A failure ends this helper only, and the test
  // that called it runs on.
  void befriend(const std::string& a, const std::string& b) {
    login(b);  // a user is made at the first login
    auto c = client();
    const auto r = c->Post("/social/me/friends", {{"Authorization", "Bearer " + login(a).token}}, "name=" + b,
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(r && r->status == 200);
  }
  // The network addresses a request by user id, so the recipient is logged in first to turn the
  // name into one.
  void send(const std::string& from, const std::string& toName, const std::string& data) {
    auto c = client();
    const auto r = c->Post("/social/me/apprequests", {{"Authorization", "Bearer " + login(from).token}},
                          "to=" + login(toName).id + "&data=" + data, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no reply");
  }
  // The data of the requests waiting for the user, in order.
  std::vector<std::string> waitingFor(const std::string& name) {
    // No reply, or a reply without "data", reads as an empty list.
    auto c = client();
    const auto r = c->Get("/social/me/apprequests", {{"Authorization", "Bearer " + login(name).token}});
    std::vector<std::string> kinds;
    for (const json& e : json::parse(r ? r->body : "{}").value("data", json::array())) kinds.push_back(e.value("data", ""));
    return kinds;
  }
  // Counts log lines that name either link script. The log runs from the server's start, so a test
  // wanting only new requests takes the count before and after.
  long linkRequests() {
    const auto log = server.log();
    return std::count_if(log.begin(), log.end(), [](const std::string& l) {
      return l.find("fbconnect.php") != std::string::npos || l.find("fbexchange.php") != std::string::npos;
    });
  }
};

// One installation: its own data folder, the start scene open, the login and picker answered by
// `dialogs`.
struct Phone {
  // Progress and coins are stored before the scene opens, so the scene starts from them and not
  // from defaults.
  Phone(Network& net, const char* folder, const char* progress = "0-", int coins = 0)
      : dialogs(std::make_shared<services::ScriptedSocialDialogs>()), sim(options(net, net.dir / folder)) {
    sim.world().settings().setString("statusLVL", progress);
    sim.world().settings().setInt("nCoins", coins);
    std::string error;
    EXPECT_TRUE(scenes::openScene(sim.world(), 0, 1, error)) << error;
    sim.wait(3.0);  // the registration of the installation
  }

  scenes::SimOptions options(Network& net, const fs::path& data) {
    // The start scene is opened by hand and kept: no level is started.
    scenes::SimOptions o = integration::startSceneRun(net.server.salts(), net.caFile(), "");
    o.fromStart = false;
    o.social = {"life-asked", "life-sent"};
    services::CurlHttpClient::Options http;
    http.caFile = net.caFile();
    // The simulation calls this factory after options() may have returned, so everything is
    // captured by value. The dialogs object is shared, which lets a test script its answers and
    // read what was shown. The inner lambda runs on the spot, and it sets no access token, so
    // connecting goes through the login dialog.
    o.makeSocial = [http, d = dialogs, url = net.socialUrl()](engine::MainThreadQueue& q) -> std::unique_ptr<engine::SocialClient> {
      return std::make_unique<services::GraphSocialClient>(q, std::make_unique<services::CurlHttpClient>(q, http), d,
                                                           [&] {
        services::GraphSocialClient::Options so;
        so.graphUrl = url;
        return so;
      }());
    };
    // The simulation owns the object, and the phone keeps a plain pointer to switch the network
    // off later. Since `this` is captured, a Phone must stay where it was built.
    o.makeReachability = [this] {
      auto r = std::make_unique<engine::ManualReachability>(true);
      reachability = r.get();
      return r;
    };
    // SQLite creates a missing database file but not its folder, so the folder has to exist first.
    fs::create_directories(data);
    o.makeSettings = [data] { return std::make_unique<services::SqliteSettings>(data / "settings.db"); };
    return o;
  }

  // `then` is how long the simulation runs on after the press, giving replies and panels time to
  // arrive. A failed press is reported, but the test continues.
  void press(const std::string& button, double then = 3.0) {
    EXPECT_TRUE(sim.pressButton(button)) << button;
    sim.wait(then);
  }
  // No name stands for a player who cancels the login. The answer is set before the press because
  // the dialog asks for it during the press. The same button logs out when already connected, so
  // call this only while logged out.
  void connectAs(std::optional<std::string> user) {
    dialogs->userName = std::move(user);
    press("btnConnect", 4.0);
  }
  // Reads the requests again, as a later visit of the start scene does.
  void reopen() {
    sim.world().loadScene(0);
    sim.wait(3.0);
  }
  json social() { return sim.report()["social"]; }
  std::vector<std::string> rows() { return social()["rows"].get<std::vector<std::string>>(); }
  std::string badge() { return social()["badge"]; }
  int setting(const char* key) { return sim.world().settings().getInt(key, 0); }  // the stored defaults: 0 and "0"
  std::string text(const char* key) { return sim.world().settings().getString(key, "0"); }
  // A missing manager or label gives "?", which fails the comparison instead of dereferencing
  // null. The manager is looked up on each call because loading the scene again replaces it.
  std::string statusText() {
    auto* sm = sim.world().findComponent<online::SocialManager>();
    return sm && sm->lblStatusFB ? sm->lblStatusFB->text : "?";
  }
  online::StatusConnectionGUI* connectionPanel() {
    auto* sm = sim.world().findComponent<progress::StartManager>();
    return sm ? sm->connectionGUI : nullptr;
  }
  // Both the outer panel and the error panel inside it must be active, so an error panel left
  // active inside a closed one does not count.
  bool errorPanelShown() {
    online::StatusConnectionGUI* gui = connectionPanel();
    return gui && gui->pannelloAttivo() && gui->panelErrorConnection && gui->panelErrorConnection->activeSelf();
  }
  // Needed between two actions that should each raise the error: a panel left open would make the
  // second check pass on the first one's result.
  void closeErrorPanel() {
    if (online::StatusConnectionGUI* gui = connectionPanel()) gui->OnClickBtnChiudiPanelLoadConnection();
    sim.wait(1.0);
  }

  // Members are built in declaration order, so `sim` must stay last. options() copies `dialogs`
  // while `sim` is being built, and the null initialiser of `reachability` must have run before
  // the factory stores its pointer there.
  std::shared_ptr<services::ScriptedSocialDialogs> dialogs;
  engine::ManualReachability* reachability = nullptr;
  scenes::MatchSimulation sim;
};

TEST(Friends, AnAskedLifeIsSentBackAndTakenOnTheOtherInstallation) {
  Network net("integration");
  net.befriend("Anna", "Bruno");
  Phone a(net, "a"), b(net, "b");

  a.connectAs("Anna");
  ASSERT_EQ(a.setting("fbauth"), 1);
  EXPECT_EQ(a.text("idFacebook"), net.login("Anna").id);
  // Scripted before the press, since the picker is answered while the press is being handled.
  a.dialogs->pick = std::vector<std::string>{"Bruno"};
  a.press("btnAskFriendLife");
  ASSERT_EQ(a.dialogs->pickersShown.size(), 1u);
  EXPECT_EQ(a.dialogs->pickersShown[0], (std::vector<services::SocialFriend>{{net.login("Bruno").id, "Bruno"}}));
  // An ask travels as "richiestaVita". The life sent in return travels the other way as
  // "accettaVita".
  EXPECT_EQ(net.waitingFor("Bruno"), std::vector<std::string>{"richiestaVita"});

  // Bruno connects only after the ask is waiting, so the reading made on connecting finds it and
  // no reopening is needed.
  b.connectAs("Bruno");
  ASSERT_EQ(b.setting("fbauth"), 1);
  EXPECT_EQ(b.rows(), std::vector<std::string>{std::string("Anna") + kAsked});
  EXPECT_EQ(b.badge(), "1");
  b.press("btnFriends", 1.0);
  b.press("btnSendLife");
  EXPECT_TRUE(b.rows().empty());
  EXPECT_EQ(b.badge(), "") << "the badge is hidden and empty once every row is handled";
  EXPECT_TRUE(net.waitingFor("Bruno").empty()) << "the ask answered is deleted";
  EXPECT_EQ(net.waitingFor("Anna"), std::vector<std::string>{"accettaVita"});

  // Three leaves room below the five a new installation has, so the life taken shows as 3 + 1 = 4.
  a.sim.world().settings().setInt("nVite", 3);
  // Anna connected before the answer was sent, so her scene has to read the requests again.
  a.reopen();
  EXPECT_EQ(a.rows(), std::vector<std::string>{std::string("Bruno") + kGave});
  a.press("btnFriends", 1.0);
  a.press("btnAcceptLife");
  EXPECT_EQ(a.setting("nVite"), 4);
  EXPECT_TRUE(a.rows().empty());
  EXPECT_TRUE(net.waitingFor("Anna").empty()) << "the life taken is consumed";
}

TEST(Friends, ReadingShowsOneRowOfEachKindPerFriendAndLeavesOtherKindsAlone) {
  Network net("integration");
  net.befriend("Anna", "Bruno");
  // Four requests go out: two asks, a gift and a kind the friends list does not show. Three stay
  // on the network after reading, and two of those become rows.
  for (const char* data : {"richiestaVita", "richiestaVita", "accettaVita", "invitoTorneo"}) net.send("Anna", "Bruno", data);
  Phone b(net, "b");
  b.connectAs("Bruno");
  EXPECT_EQ(b.rows(), (std::vector<std::string>{std::string("Anna") + kAsked, std::string("Anna") + kGave}));
  EXPECT_EQ(b.badge(), "2");
  EXPECT_EQ(net.waitingFor("Bruno"), (std::vector<std::string>{"richiestaVita", "accettaVita", "invitoTorneo"}))
      << "the second ask is deleted, the other kind stays";

  // Taking a life with five lives keeps five, and the life is consumed all the same.
  ASSERT_EQ(b.setting("nVite"), 5);
  b.press("btnFriends", 1.0);
  b.press("btnAcceptLife");
  EXPECT_EQ(b.setting("nVite"), 5);
  EXPECT_EQ(net.waitingFor("Bruno"), (std::vector<std::string>{"richiestaVita", "invitoTorneo"}));
  EXPECT_EQ(b.rows(), std::vector<std::string>{std::string("Anna") + kAsked});
  EXPECT_EQ(b.badge(), "1");
}

TEST(Friends, WithoutANetworkEveryActionShowsTheConnectionErrorAndChangesNothing) {
  Network net("integration");
  net.befriend("Anna", "Bruno");
  net.send("Anna", "Bruno", "richiestaVita");
  net.send("Anna", "Bruno", "accettaVita");
  Phone b(net, "b");
  // Connecting happens while the network is still up, so that there are rows whose buttons can be
  // pressed once it is gone.
  b.connectAs("Bruno");
  ASSERT_EQ(b.rows().size(), 2u);
  b.press("btnFriends", 1.0);
  // Only the game's view of the network changes. The server keeps running, so waitingFor() still
  // works and would reveal a request that slipped through.
  b.reachability->setReachable(false);
  // Below five, so a life added by mistake would show as 3 and not be hidden by the limit.
  b.sim.world().settings().setInt("nVite", 2);
  for (const char* button : {"btnAskFriendLife", "btnSendLife", "btnAcceptLife"}) {
    b.press(button, 1.0);
    EXPECT_TRUE(b.errorPanelShown()) << button;
    b.closeErrorPanel();
  }
  EXPECT_EQ(b.rows().size(), 2u);
  EXPECT_EQ(b.setting("nVite"), 2);
  EXPECT_EQ(net.waitingFor("Bruno"), (std::vector<std::string>{"richiestaVita", "accettaVita"}));
  EXPECT_TRUE(net.waitingFor("Anna").empty());
  EXPECT_TRUE(b.dialogs->pickersShown.empty());

  // Without a network the connect button stops at the server check, before any login.
  b.press("btnConnect", 1.0);  // logs out
  b.press("btnConnect", 2.0);
  EXPECT_TRUE(b.errorPanelShown());
  // The one login counted is the connectAs() above; the last press ended before the dialog.
  EXPECT_EQ(b.dialogs->loginsShown, 1);
  EXPECT_EQ(b.setting("fbauth"), 0);
}

TEST(Friends, ACancelledLoginFailsToConnectAndChangesNothing) {
  Network net("integration");
  Phone a(net, "a");
  a.connectAs(std::nullopt);
  EXPECT_EQ(a.dialogs->loginsShown, 1);
  EXPECT_EQ(a.statusText(), "Failed to connect to Facebook");
  EXPECT_EQ(a.setting("fbauth"), 0);
  EXPECT_EQ(a.text("idFacebook"), "0");
  EXPECT_EQ(net.linkRequests(), 0);
  EXPECT_FALSE(a.social()["loggedIn"].get<bool>());
}

TEST(Friends, ASecondDeviceRestoresTheAccountsSaveAndLogOutTouchesOnlyTheFlag) {
  Network net("integration");
  // This device must connect first, so that the account already holds its save when the second one
  // logs in.
  Phone first(net, "first", "3-2-", 40);
  first.connectAs("Anna");
  ASSERT_EQ(first.setting("fbauth"), 1);

  Phone second(net, "second", "1-", 0);
  // A Ref reads as null once its object is destroyed. Taken before connecting, it tells a reloaded
  // scene from one merely updated.
  const engine::Ref<progress::StartManager> before = second.sim.world().findComponent<progress::StartManager>();
  second.connectAs("Anna");
  EXPECT_EQ(second.text("statusLVL"), "3-2-") << "recupera_salvataggio: the first device's progress";
  EXPECT_EQ(second.setting("nCoins"), 40);
  EXPECT_EQ(second.setting("fbauth"), 1);
  EXPECT_EQ(before.get(), nullptr) << "the start scene was loaded again";

  // Logging out changes "fbauth" and nothing else that is stored.
  auto stored = [&] {
    std::map<std::string, std::string> all;
    // Each key is read both as text and as a number, so a change in either reading shows, as does
    // a key added or removed.
    for (const std::string& k : second.sim.world().settings().keys())
      all[k] = second.sim.world().settings().getString(k, "") + "/" + std::to_string(second.sim.world().settings().getInt(k, 0));
    return all;
  };
  const auto kept = stored();
  second.press("btnConnect", 1.0);
  EXPECT_EQ(second.statusText(), "Disconnected from Facebook");
  auto after = stored();
  EXPECT_EQ(second.setting("fbauth"), 0);
  after.erase("fbauth");
  auto keptButFlag = kept;
  keptButFlag.erase("fbauth");
  EXPECT_EQ(after, keptButFlag);

  // Connecting again to the same account needs no account link request.
  const long links = net.linkRequests();
  second.connectAs("Anna");
  EXPECT_EQ(second.setting("fbauth"), 1);
  EXPECT_EQ(net.linkRequests(), links);
}

// The graph client with a session handed in as a token, as it would run against the real network:
// it asks the network whose the token is and what it may do, and reads with it.
TEST(Friends, ATokenHandedInIsTheSessionWithNoLoginDialog) {
  Network net("integration");
  net.befriend("Anna", "Bruno");
  net.send("Bruno", "Anna", "richiestaVita");
  const Network::User anna = net.login("Anna");

  engine::MainThreadQueue queue;
  services::CurlHttpClient::Options http;
  http.caFile = net.caFile();
  services::GraphSocialClient::Options o;
  o.graphUrl = net.socialUrl();
  o.accessToken = anna.token;
  auto dialogs = std::make_shared<services::ScriptedSocialDialogs>();
  services::GraphSocialClient client(queue, std::make_unique<services::CurlHttpClient>(queue, http), dialogs, o);
  // No simulation runs here, so the test itself polls the client and drains the queue that carries
  // its callbacks. It gives up after 2000 rounds of at least 2 ms, about four seconds, and returns
  // whether the condition was met.
  auto settle = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      client.poll();
      queue.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };

  // Stays empty until the callback runs, which tells "no answer yet" from a failed login.
  std::optional<engine::SocialLoginResult> login;
  client.logIn({"public_profile", "user_friends"}, [&](const engine::SocialLoginResult& r) { login = r; });
  ASSERT_TRUE(settle([&] { return login.has_value(); }));
  EXPECT_EQ(login->outcome, engine::SocialLoginResult::Outcome::Granted) << login->error;
  EXPECT_EQ(login->token.userId, anna.id);
  EXPECT_EQ(login->token.permissions, (std::vector<std::string>{"public_profile", "user_friends"}));
  EXPECT_EQ(dialogs->loginsShown, 0);

  std::optional<engine::GraphResult> reading;
  client.graphRequest({"/me/apprequests", engine::GraphMethod::Get, {{"", ""}}},
                      [&](const engine::GraphResult& r) { reading = r; });
  ASSERT_TRUE(settle([&] { return reading.has_value(); }));
  ASSERT_TRUE(reading->ok()) << reading->error;
  const json data = json::parse(reading->json)["data"];
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0]["from"].value("name", ""), "Bruno");

  // A token the network does not know is no session.
  o.accessToken = "not-a-token";
  services::GraphSocialClient stranger(queue, std::make_unique<services::CurlHttpClient>(queue, http), dialogs, o);
  // Cleared so that the wait below ends on the new answer and not on the first client's.
  login.reset();
  stranger.logIn({}, [&](const engine::SocialLoginResult& r) { login = r; });
  // settle() polls only the first client, so this one needs its own loop with the same limit.
  for (int i = 0; i < 2000 && !login; ++i) {
    stranger.poll();
    queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->outcome, engine::SocialLoginResult::Outcome::Failed);
  EXPECT_EQ(login->error, "Error validating access token");
  EXPECT_FALSE(stranger.isLoggedIn());
}

}  // namespace
