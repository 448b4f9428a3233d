// What the program installs for the game server from its online settings, seen from the game's
// side: the world's HTTP client, reachability and digests, and the settings in the game's config.

#include "app/OnlineSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/LoopbackHttps.h"
#include "../support/TestFolder.h"
#include "engine/HeadlessRuntime.h"
#include "engine/HttpClient.h"
#include "engine/NetworkReachability.h"
#include "scenes/Game.h"

namespace {

namespace fs = std::filesystem;
using engine::HttpOutcome;

// Runs the online setup over a table of launch choices and checks both what it reports and what a
// game built from the result can do. One loopback HTTPS server and a few settings files on disk
// serve all the rows. Each row gets a fresh config, which the setup fills and the game assembly
// then consumes, and a fresh headless runtime, through which a real request is sent. The server
// runs throughout, so a row that stays offline does so by the setup's choice.
constexpr const char* kSalt = "Salt0123456789abcdefghijklmnopqrstuvwxyz!*#ABCDEFG";

nlohmann::json settingsFor(const std::string& baseUrl, const std::string& caFile) {
  nlohmann::json j{{"baseUrl", baseUrl}, {"caFile", caFile}};
  // Each value ends in its own key, so a mix-up between fields shows, while the shared prefix lets
  // one search find any of the six.
  for (const char* key : {"aaa", "bbb", "ccc", "ddd", "eee", "fff"}) j[key] = std::string(kSalt) + key;
  return j;
}

// The end of one request sent through the world's client, or nothing within the time.
std::optional<engine::HttpResponse> ask(engine::HeadlessRuntime& rt, const std::string& url) {
  std::optional<engine::HttpResponse> got;
  // The callback fills the local through a reference; the loop below steps frames until that
  // happens or ten seconds of real time pass.
  rt.world().http().send(engine::HttpRequest::get(url), [&](const engine::HttpReply& r) { got = r.response; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!got && std::chrono::steady_clock::now() < until) {
    rt.stepFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

TEST(OnlineSetup, UsableSettingsReachTheServerAndAnythingElsePlaysOffline) {
  const fs::path dir = test_support::freshTestFolder("app");
  const test_support::Credentials ca = test_support::makeAuthority("passo development authority");
  test_support::LoopbackHttpsServer server(test_support::makeServerCredentials(ca, "IP:127.0.0.1"));
  server.get("/passo/check_conn.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"risp":"ok"})", "application/json");
  });
  server.start();
  const std::string baseUrl = server.url("/passo/");

  fs::create_directories(dir / "data");
  test_support::writeCertificate(ca, dir / "dev-ca.pem");
  // The authority file is named relative here and by its full path in the next file, which lies
  // one folder deeper.
  std::ofstream(dir / "online.json") << settingsFor(baseUrl, "dev-ca.pem").dump();
  std::ofstream(dir / "data" / "online.json") << settingsFor(baseUrl, (dir / "dev-ca.pem").string()).dump();
  // Only the scheme is unusable: the salts are all present, so the rejected file also puts the
  // leak checks below to work.
  std::ofstream(dir / "broken.json") << settingsFor("http://127.0.0.1/passo/", "").dump();

  struct Case {
    const char* name;
    app::OnlineChoice choice;
    std::optional<fs::path> lookIn;
    bool online;
    const char* warning;  // in the warning line; empty: no warning
  };
  // The data folder's file is usable in the rows that pass it, so "--offline" and the missing
  // named file show that neither falls back to it.
  const std::vector<Case> cases{
      {"the file named", {dir / "online.json", false}, dir / "data" / "online.json", true, ""},
      {"the data folder's file", {std::nullopt, false}, dir / "data" / "online.json", true, ""},
      {"--offline", {std::nullopt, true}, dir / "data" / "online.json", false, ""},
      {"no file in the data folder", {std::nullopt, false}, dir / "nowhere" / "online.json", false, ""},
      {"a save in memory", {std::nullopt, false}, std::nullopt, false, ""},
      {"a file named that is not there", {dir / "none.json", false}, dir / "data" / "online.json", false,
       "none.json: no such file; playing offline"},
      {"a file that cannot be used", {dir / "broken.json", false}, std::nullopt, false,
       "is not an https:// URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scenes::GameConfig config;
    const app::OnlineSetup setup = app::setUpOnline(c.choice, c.lookIn, config);
    EXPECT_EQ(setup.online, c.online);
    if (*c.warning == '\0') {
      EXPECT_EQ(setup.warning, "");
    } else {
      EXPECT_NE(setup.warning.find(c.warning), std::string::npos) << setup.warning;
    }
    // Checked in every row, because even a rejected file has had its salts read from disk.
    EXPECT_EQ(setup.warning.find(kSalt), std::string::npos) << "a salt reached the terminal";
    EXPECT_EQ(setup.description.find(kSalt), std::string::npos) << "a salt reached the log";
    EXPECT_EQ(config.online.baseUrl, c.online ? baseUrl : "");
    EXPECT_EQ(config.online.ddd, c.online ? std::string(kSalt) + "ddd" : "");

    engine::HeadlessRuntime rt;
    // The config is moved from here, so the checks on its fields have to come first.
    scenes::assembleGame(rt.world(), std::move(config));
    // The digest must work offline too; this is the well-known MD5 of "a".
    EXPECT_EQ(rt.world().digest().md5Hex("a"), std::optional<std::string>("0cc175b9c0f1b6a831c399e269772661"));
    const auto reply = ask(rt, baseUrl + "check_conn.php?check=1");
    // Fatal, since the reply is dereferenced below; an offline client must still answer, with an
    // error.
    ASSERT_TRUE(reply.has_value());
    if (c.online) {
      EXPECT_EQ(reply->outcome, HttpOutcome::Finished) << reply->error;
      EXPECT_EQ(reply->body, R"({"risp":"ok"})");
      EXPECT_TRUE(rt.world().reachability().reachable()) << "a server on loopback is reachable";
    } else {
      EXPECT_EQ(reply->outcome, HttpOutcome::Error);
      EXPECT_EQ(reply->error, "no network");
    }
    if (c.choice.offline) {
      EXPECT_FALSE(rt.world().reachability().reachable());
    }
  }
}

}  // namespace
