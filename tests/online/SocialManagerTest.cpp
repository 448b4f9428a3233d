// The social manager in the real start scene with a social network the test scripts and a scripted
// game server: when the requests are read, what a reading that is not usable builds, the failures of
// a deletion, the game time under the network's screens, and a connect before the installation has
// a number.

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "online/SocialManager.h"

namespace {

using namespace onlinetest;

// A social network whose answers the test sets: a session for "u1", the requests of `reading`, and
// deletions that succeed while `deletions` says so.
class ScriptedSocial final : public engine::SocialClient {
 public:
  using SocialClient::SocialClient;
  // Read when a request for the list is made, so a test sets it before it opens the scene.
  std::string reading = R"({"data":[]})";
  bool deletions = true;
  std::vector<std::string> gets, deletes, appRequests;
  int initialisations = 0, activations = 0;
  // The callback the game hands over at initialisation, kept so that a test can play the network's
  // screens opening and closing.
  std::function<void(bool)> hidden;

  void initialise(std::function<void()> done, std::function<void(bool)> hide, engine::Owner owner) override {
    ++initialisations;
    hidden = std::move(hide);
    // The client counts as ready before done runs, because the game's callback may ask for that
    // state.
    deliver(owner, [this, done = std::move(done)] {
      ready_ = true;
      done();
    });
  }
  bool isInitialised() const override { return ready_; }
  // The network has a session in every test. What makes the game connected or not here is
  // therefore its own stored flag, fbauth.
  bool isLoggedIn() const override { return true; }
  void activateApp() override { ++activations; }
  void logIn(std::vector<std::string>, std::function<void(const engine::SocialLoginResult&)> done,
             engine::Owner owner) override {
    deliver(owner, [done = std::move(done)] {
      engine::SocialLoginResult r;
      r.outcome = engine::SocialLoginResult::Outcome::Granted;
      r.token = {"u1", "t", {}};
      done(r);
    });
  }
  std::optional<engine::SocialToken> accessToken() const override { return engine::SocialToken{"u1", "t", {}}; }
  void logOut() override {}
  void graphRequest(engine::GraphRequest r, std::function<void(const engine::GraphResult&)> done,
                    engine::Owner owner) override {
    // Whatever is not a Get is taken for a deletion. Its path is noted before the outcome is
    // chosen, so deletes lists failed attempts as well.
    engine::GraphResult result;
    if (r.method == engine::GraphMethod::Get) {
      gets.push_back(r.path);
      result.json = reading;
    } else {
      deletes.push_back(r.path);
      if (deletions) result.json = R"({"success":true})";
      else result.error = "no such request";
    }
    // The result is captured by value: changing reading or deletions afterwards does not alter an
    // answer already under way.
    if (done) deliver(owner, [done = std::move(done), result] { done(result); });
  }
  void appRequest(engine::AppRequest r, std::function<void(const engine::AppRequestResult&)> done,
                  engine::Owner owner) override {
    // A request without recipients is one where the player picks the friend, noted as "the
    // picker". With recipients only the first is noted, as in "accettaVita to f1".
    appRequests.push_back(r.data + " to " + (r.recipients.empty() ? "the picker" : r.recipients.front()));
    engine::AppRequestResult result;
    result.requestId = "900";
    if (done) deliver(owner, [done = std::move(done), result] { done(result); });
  }

 private:
  bool ready_ = false;
};

// The lambdas given to the game hold this object's address, so it must stay where it was built.
// The game is declared last and thus destroyed first, while linkReply, which its server reads,
// still exists.
struct Friends {
  Friends() {
    game = std::make_unique<Game>(GameOptions{}, [this](engine::MainThreadQueue& q) {
      auto s = std::make_unique<ScriptedSocial>(q);
      social = s.get();
      return s;
    });
    // The connection check and the sync get answers that change nothing. Every other request gets
    // linkReply, looked up at the time of the request, so a test can replace it after
    // construction.
    game->http->server = [this](const engine::HttpRequest& r) {
      if (r.url.find("check_conn.php") != std::string::npos) return test_support::reply(R"({"risp":"ok"})");
      if (r.url.find("upuser.php") != std::string::npos)
        return test_support::reply(R"({"risp":"ok","num_coins":0,"stato_lvl":"noSync"})");
      return test_support::reply(linkReply);
    };
    // Connecting needs an installation number; the last test sets it back to 0 to see what happens
    // without one.
    game->store().setInt("idInstallazione", 3);
  }
  // Looked up at each call, as opening the start scene again builds its objects anew. The scene
  // must be open, since the result is dereferenced unchecked.
  online::SocialManager& manager() { return *game->world().findComponent<online::SocialManager>(); }
  // The texts of the rows in the order of the grid. Inactive children are left out, and the first
  // child of a row must carry its label.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (engine::GameObject* row : manager().gridPanelRichieste->children())
      if (row->activeSelf()) out.push_back(row->child(0).getComponent<engine::ui::Label>()->text);
    return out;
  }
  // The second of game time after the press lets the network's answers arrive before the test
  // looks at their effects.
  bool press(const std::string& name) {
    const bool pressed = game->sim->pressButton(name);
    game->wait(1.0);
    return pressed;
  }

  std::string linkReply = R"({"risp":"non_cambia_salvataggio","num_coins":0,"stato_lvl":"1-"})";
  ScriptedSocial* social = nullptr;
  std::unique_ptr<Game> game;
};

// One friend sends both kinds: r1 asks for a life and gets the send button, r2 gives one and gets
// the accept button.
constexpr const char* kAskAndGive =
    R"({"data":[{"id":"r1","from":{"id":"f1","name":"Fede"},"data":"richiestaVita"},)"
    R"({"id":"r2","from":{"id":"f1","name":"Fede"},"data":"accettaVita"}]})";

TEST(SocialManager, ReadsOnceTheClientIsReadyAndAtEveryLaterStartOfTheScene) {
  Friends f;
  f.game->store().setInt("fbauth", 1);
  f.game->openStart();
  f.game->wait(1.0);
  EXPECT_EQ(f.social->initialisations, 1);
  EXPECT_EQ(f.social->gets, std::vector<std::string>{"/me/apprequests"}) << "read by the init callback";
  EXPECT_TRUE(f.game->world().globals<progress::StaticValue>().FBinizializzato);
  // The client is already initialised at this second load, so no init callback comes: the scene
  // itself activates the app and reads the requests.
  f.game->openStart();
  f.game->wait(1.0);
  EXPECT_EQ(f.social->initialisations, 1) << "the client is initialised once per run";
  EXPECT_EQ(f.social->activations, 2) << "the init callback's and the later load's";
  EXPECT_EQ(f.social->gets.size(), 2u) << "read by the scene's start";

  // Not connected: nothing is read.
  f.game->store().setInt("fbauth", 0);
  f.game->openStart();
  f.game->wait(1.0);
  EXPECT_EQ(f.social->gets.size(), 2u);
  EXPECT_EQ(f.game->text("lblConnectOnUI"), "Connect");
  EXPECT_EQ(f.game->text("lblConnectOnUISpiegazione"), "Connect to facebook to play with friends and save your progress");
}

TEST(SocialManager, AReadingThatIsNotUsableBuildsNoRowAndDeletesNothing) {
  const char* readings[] = {
      "not JSON", "{}", R"({"data":[]})", R"({"data":"richiestaVita"})",
      R"({"data":[{"id":"r1","data":"richiestaVita"}]})",                          // no sender
      R"({"data":[{"id":"r1","from":"Fede","data":"richiestaVita"}]})",            // a sender that is no object
      R"({"data":[{"id":"r1","from":{"id":"f1","name":"Fede"},"data":"regalo"}]})",  // another kind
  };
  for (const char* reading : readings) {
    SCOPED_TRACE(reading);
    Friends f;
    // Set before the scene opens, because the first reading follows from the initialisation at its
    // start.
    f.social->reading = reading;
    f.game->store().setInt("fbauth", 1);
    f.game->openStart();
    f.game->wait(1.0);
    EXPECT_TRUE(f.rows().empty());
    EXPECT_TRUE(f.social->deletes.empty());
    EXPECT_EQ(f.manager().nRichiesteTotali(), 0);
    EXPECT_FALSE(f.game->activeSelf("imgCerchioNumRichieste"));
  }
}

TEST(SocialManager, ALifeIsTakenOnlyOnAConfirmedDeletionWhileASentLifeRemovesItsRowWhatever) {
  Friends f;
  f.social->reading = kAskAndGive;
  f.game->store().setInt("fbauth", 1);
  f.game->store().setInt("nVite", 2);
  f.game->openStart();
  f.game->wait(1.0);
  ASSERT_EQ(f.rows(), (std::vector<std::string>{"Fede asked for help. Send life?", "Fede gave your life!"}));
  EXPECT_EQ(f.game->text("lblNumRichieste"), "2");
  ASSERT_TRUE(f.press("btnFriends"));

  // With deletions failing, accepting leaves the 2 lives and both rows, so the gift can be tried
  // again. Sending has already reached the friend when its deletion fails, and the row goes so
  // that the life is not sent twice.
  f.social->deletions = false;
  ASSERT_TRUE(f.press("btnAcceptLife"));
  EXPECT_EQ(f.game->store().getInt("nVite", 0), 2) << "no life without the deletion";
  EXPECT_EQ(f.rows().size(), 2u);
  ASSERT_TRUE(f.press("btnSendLife"));
  EXPECT_EQ(f.social->appRequests, std::vector<std::string>{"accettaVita to f1"});
  EXPECT_EQ(f.rows(), std::vector<std::string>{"Fede gave your life!"}) << "the sent life's row goes all the same";
  EXPECT_EQ(f.game->text("lblNumRichieste"), "1");

  f.social->deletions = true;
  ASSERT_TRUE(f.press("btnAcceptLife"));
  EXPECT_EQ(f.game->store().getInt("nVite", 0), 3);
  EXPECT_TRUE(f.rows().empty());
  EXPECT_EQ(f.game->text("lblNumRichieste"), "");
  EXPECT_FALSE(f.game->activeSelf("imgCerchioNumRichieste"));
  // The accept that failed, the send, then the accept that worked: r2 is asked for twice, and r1
  // is not retried.
  EXPECT_EQ(f.social->deletes, (std::vector<std::string>{"r2", "r1", "r2"}));
  std::vector<std::string> lives;
  for (const engine::AnalyticsEvent& e : f.game->analytics->events)
    if (e.name == "FBlife") lives.push_back(std::get<std::string>(e.values.at(0).second));
  // The failed accept reports no event; only the life sent and the life finally taken are counted.
  EXPECT_EQ(lives, (std::vector<std::string>{"inviata", "accettata"}));
}

TEST(SocialManager, TheAskButtonConnectsFirstAndOnceConnectedAsksThroughThePicker) {
  Friends f;
  f.game->openStart();
  f.game->wait(1.0);
  ASSERT_TRUE(f.press("btnAskFriendLife"));
  // Connecting takes several answers in a row, the login and then the game server's link, hence
  // more time than press alone gives.
  f.game->wait(3.0);
  EXPECT_TRUE(f.social->appRequests.empty()) << "not connected: the button connects instead";
  EXPECT_EQ(f.game->store().getInt("fbauth", 0), 1);
  EXPECT_EQ(f.game->store().getString("idFacebook", ""), "u1");
  EXPECT_EQ(f.game->text("lblConnectOnUI"), "Log out");
  EXPECT_EQ(f.game->text("lblConnectOnUISpiegazione"), "");
  EXPECT_TRUE(f.game->activeSelf("panelConnectedFB"));
  EXPECT_FALSE(f.game->activeSelf("panelDisconnectedFB"));

  // The panel that reports the connection is closed before the ask button is pressed again.
  ASSERT_TRUE(f.press("btnContinueFB"));
  ASSERT_TRUE(f.press("btnAskFriendLife"));
  EXPECT_EQ(f.social->appRequests, std::vector<std::string>{"richiestaVita to the picker"});
  ASSERT_FALSE(f.game->analytics->events.empty());
  const engine::AnalyticsEvent& e = f.game->analytics->events.back();
  EXPECT_EQ(e.name, "FBlife");
  EXPECT_EQ(std::get<std::string>(e.values.at(0).second), "richiesta");
}

TEST(SocialManager, ALinkTheServerRefusesFailsToConnectAndLeavesTheFlag) {
  // One refusal is a readable reply whose risp is not accepted, the other cannot be read at all;
  // both must end the same way. The sync has its own answer in Friends, so only the link fails.
  for (const char* refusal : {R"({"risp":"rifiutato"})", "<html>busy</html>"}) {
    SCOPED_TRACE(refusal);
    Friends f;
    f.linkReply = refusal;
    f.game->openStart();
    f.game->wait(1.0);
    ASSERT_TRUE(f.press("btnConnect"));
    f.game->wait(3.0);
    EXPECT_EQ(f.game->text("lblStatusFB"), "Failed to connect to Facebook");
    EXPECT_TRUE(f.game->activeSelf("panelDisconnectedFB"));
    EXPECT_EQ(f.game->store().getInt("fbauth", 0), 0);
    EXPECT_EQ(f.game->text("lblConnectOnUI"), "Connect");
    EXPECT_EQ(f.game->panelState(), "hidden") << "the waiting panel closes";
    EXPECT_TRUE(f.social->gets.empty()) << "nothing is read";
  }
}

TEST(SocialManager, TheNetworksScreensStopGameTimeAndAConnectWithoutAnInstallationNumberShowsTheError) {
  Friends f;
  f.game->store().setInt("idInstallazione", 0);
  f.game->openStart();
  f.game->wait(1.0);
  // The argument tells whether the game is shown: false stops game time at scale 0, true puts it
  // back to 1.
  f.social->hidden(false);
  EXPECT_EQ(f.game->world().time().timeScale, 0.f);
  f.social->hidden(true);
  EXPECT_EQ(f.game->world().time().timeScale, 1.f);

  ASSERT_TRUE(f.press("btnConnect"));
  EXPECT_EQ(f.game->panelState(), "error");
  EXPECT_EQ(f.game->store().getInt("fbauth", 0), 0);
  bool registered = false;
  for (const std::string& url : f.game->http->urls()) registered = registered || url.find("setuser.php") != std::string::npos;
  EXPECT_TRUE(registered) << "the check starts a registration instead";
  EXPECT_TRUE(f.social->appRequests.empty());
}

}  // namespace
