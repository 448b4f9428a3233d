// The desktop game's own dialogs of the social network, in a real window (a private Xvfb display),
// against the real game server and its development social network on loopback: the player logs
// in through the drawn login dialog and asks a friend for a life through the drawn friend picker,
// with the mouse and the keyboard, and sends a life back to the friend who asked.

#include <SDL.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "../support/TestFolder.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "app/DesktopGame.h"
#include "engine/ui/Widgets.h"
#include "server/GameServer.h"

namespace {

using nlohmann::json;

class SocialWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
    const auto folder = test_support::freshTestFolder("app-social");
    server::ServerOptions o;
    o.dataDir = folder / "server";
    o.threads = 4;
    o.log = [](const std::string&) {};
    server_ = std::make_unique<server::GameServer>(o);
    server_->start();
  }
  void TearDown() override {
    if (server_) server_->stop();
  }

  // A call to the social network as one of its users, behind the game's back.
  json asUser(const std::string& name, const std::string& method, const std::string& path, const std::string& form = "") {
    httplib::SSLClient c("127.0.0.1", server_->port());
    c.set_ca_cert_path(server_->files().certificateFile.c_str());
    c.enable_server_certificate_verification(true);
    const auto login = c.Post("/social/login", "name=" + name + "&scope=user_friends", "application/x-www-form-urlencoded");
    const std::string token = login ? json::parse(login->body).value("access_token", "") : "";
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    const auto r = method == "GET" ? c.Get("/social/" + path, auth)
                                   : c.Post("/social/" + path, auth, form, "application/x-www-form-urlencoded");
    return r ? json::parse(r->body, nullptr, false) : json();
  }

  std::unique_ptr<server::GameServer> server_;
};

TEST_F(SocialWindow, ThePlayerLogsInAsksAFriendAndSendsALifeBackWithTheMouse) {
  asUser("Bruno", "GET", "me");
  asUser("Anna", "POST", "me/friends", "name=Bruno");
  // Bruno has asked Anna for a life already.
  asUser("Bruno", "POST", "me/apprequests", "to=" + asUser("Anna", "GET", "me").value("id", "") + "&data=richiestaVita");

  app::DesktopOptions o = test_support::testWindow(0);
  o.hidden = true;
  o.online.file = server_->files().settingsFile;
  app::DesktopGame game(o);
  std::string error;
  ASSERT_TRUE(game.init(error)) << error;
  ASSERT_TRUE(game.online().online) << game.online().description;

  auto runUntil = [&game](const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) game.frame();
    return done();
  };
  auto shown = [&game](const char* name) {
    return [&game, name] {
      const engine::GameObject* p = game.world().find(name);
      return p != nullptr && p->activeInHierarchy();
    };
  };
  // A left click where the widget is drawn.
  auto click = [&game](const char* name) {
    const auto at = game.windowPointOf(name);
    ASSERT_TRUE(at.has_value()) << name;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = at->x;
    down.button.y = at->y;
    SDL_PushEvent(&down);
    game.frame();
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&up);
    game.frame();
  };
  auto stored = [&game](const char* key) { return game.world().settings().getInt(key, 0); };

  ASSERT_TRUE(runUntil([&] { return stored("idInstallazione") != 0; }, 30 * 30)) << "the installation never registered";
  ASSERT_TRUE(runUntil(shown("btnConnect"), 60));
  for (int i = 0; i < 30; ++i) game.frame();  // the overlay of the scene's start fades
  click("btnConnect");
  ASSERT_TRUE(runUntil(shown("inputSocialUser"), 30 * 10)) << "no login dialog";
  for (int i = 0; i < 3; ++i) game.frame();
  EXPECT_EQ(game.world().time().timeScale, 0.f) << "the game stands still under the dialog";

  click("inputSocialUser");
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::strncpy(typed.text.text, "Anna", sizeof typed.text.text - 1);
  SDL_PushEvent(&typed);
  game.frame();
  EXPECT_EQ(game.world().find("inputSocialUser")->getComponent<engine::ui::InputField>()->text(), "Anna");
  click("btnSocialLogIn");
  ASSERT_TRUE(runUntil([&] { return stored("fbauth") == 1; }, 30 * 20)) << "the login did not link the account";
  EXPECT_EQ(game.world().settings().getString("idFacebook", ""), asUser("Anna", "GET", "me").value("id", "?"));
  EXPECT_EQ(game.world().time().timeScale, 1.f);

  ASSERT_TRUE(runUntil(shown("btnAskFriendLife"), 30 * 10));
  for (int i = 0; i < 30; ++i) game.frame();  // a reloaded scene's overlay fades
  click("btnAskFriendLife");
  ASSERT_TRUE(runUntil(shown("toggleFriend0"), 30 * 10)) << "no friend picker";
  EXPECT_EQ(game.world().find("lblFriend0")->getComponent<engine::ui::Label>()->text, "Bruno");
  for (int i = 0; i < 10; ++i) game.frame();  // its show clip ends
  click("toggleFriend0");
  EXPECT_TRUE(game.world().find("toggleFriend0")->getComponent<engine::ui::Toggle>()->isOn());
  click("btnSocialSend");
  auto brunosRequests = [&] { return asUser("Bruno", "GET", "me/apprequests").value("data", json::array()); };
  json requests;
  ASSERT_TRUE(runUntil([&] { return !(requests = brunosRequests()).empty(); }, 90)) << "nothing reached Bruno";
  EXPECT_EQ(requests[0].value("data", ""), "richiestaVita");
  EXPECT_EQ(requests[0]["from"].value("name", ""), "Anna");
  EXPECT_FALSE(shown("SocialFriendPicker")());
  EXPECT_EQ(game.world().time().timeScale, 1.f);

  // Bruno's ask is a row under FRIENDS; its button sends him a life.
  click("btnFriends");
  ASSERT_TRUE(runUntil(shown("btnSendLife"), 30 * 5)) << "no row for Bruno's ask";
  EXPECT_EQ(game.world().find("PanelRichiestaLife")->child(0).getComponent<engine::ui::Label>()->text,
            "Bruno asked for help. Send life?");
  for (int i = 0; i < 10; ++i) game.frame();  // the panel's show clip ends
  click("btnSendLife");
  auto annasRequests = [&] { return asUser("Anna", "GET", "me/apprequests").value("data", json::array()); };
  ASSERT_TRUE(runUntil([&] { return annasRequests().empty(); }, 90)) << "Bruno's ask was not answered";
  requests = brunosRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("data", ""), "accettaVita");
  EXPECT_TRUE(runUntil([&] { return !shown("btnSendLife")(); }, 60)) << "the answered row stays";
}

}  // namespace
