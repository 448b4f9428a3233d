// The browser version served by the game server: the page's files from its folder with the types
// a browser needs, the page's settings that point it at the server it came from, nothing outside
// the folder, and the endpoints callable from the pages of the allowed origins only.

#include <httplib.h>

#include <fstream>

#include "ServerTestSupport.h"
#include "server/testing/GameClient.h"

namespace {

using namespace server_test;

// Each test gets its own running server. secret.txt is written beside page_, not in it, so a
// single ".." from the web root would reach it. server_ is declared last and is therefore
// destroyed before log_, which supplied its log sink.
class WebPage : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = test_support::freshTestFolder("server");
    page_ = root / "web";
    fs::create_directories(page_);
    std::ofstream(page_ / "index.html") << "<!doctype html><title>passo</title>";
    // The length must be given: the literal begins with a zero byte, so building the string from
    // the pointer alone would give an empty file. The eight bytes are the WebAssembly magic and
    // version 1.
    std::ofstream(page_ / "passo.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    std::ofstream(root / "secret.txt") << "not part of the page";
    server::ServerOptions options;
    options.dataDir = root / "data";
    options.threads = 4;
    options.log = log_.sink();
    options.webRoot = page_;
    options.allowedOrigins = {"https://games.example.com"};
    server_ = std::make_unique<server::GameServer>(options);
    server_->start();
  }
  std::unique_ptr<httplib::SSLClient> client() const {
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->port());
    // The certificate the server itself uses is taken as the authority, so verification stays on.
    // This needs a started server, as SetUp leaves it.
    c->set_ca_cert_path(server_->files().certificateFile.c_str());
    c->enable_server_certificate_verification(true);
    return c;
  }

  LogLines log_;
  fs::path page_;
  std::unique_ptr<server::GameServer> server_;
};

TEST_F(WebPage, ThePagesFilesAreServedWithTheTypesABrowserNeedsAndNothingOutsideTheFolder) {
  auto c = client();
  struct Case {
    const char* path;
    int status;
    const char* type;
  };
  const Case cases[] = {
      {"/", 200, "text/html"},
      {"/index.html", 200, "text/html"},
      {"/passo.wasm", 200, "application/wasm"},
      {"/missing.js", 404, nullptr},
      {"/../secret.txt", 404, nullptr},
      {"/%2e%2e/secret.txt", 404, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    const auto res = c->Get(k.path);
    // A result is false only when the transport failed; a 404 is still a result and goes on to the
    // checks below.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, k.status);
    // rfind with position 0 is a prefix test, so "text/html; charset=utf-8" would pass for
    // "text/html". Cases that expect a 404 carry a null type and skip it.
    if (k.type) {
      EXPECT_EQ(res->get_header_value("Content-Type").rfind(k.type, 0), 0u) << res->get_header_value("Content-Type");
    }
    EXPECT_EQ(res->body.find("not part of the page"), std::string::npos);
  }
}

TEST_F(WebPage, ThePagesSettingsNameTheEndpointsBesideThePageWithTheServersSalts) {
  auto c = client();
  const auto res = c->Get("/online.json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto page = nlohmann::json::parse(res->body);
  // Relative to the page at "/", this resolves to "/passo/", the prefix of the request made below.
  EXPECT_EQ(page.at("baseUrl"), "passo/");
  const online::ImpostazioniOnline& salts = server_->files().settings;
  EXPECT_EQ(page.at("aaa"), salts.aaa);
  EXPECT_EQ(page.at("fff"), salts.fff);
  // The page's address and that relative one reach the endpoints.
  const auto check = c->Get("/passo/check_conn.php?check=1");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, 200);
  for (const std::string& line : log_.lines()) EXPECT_EQ(line.find(salts.aaa), std::string::npos) << "no salt in the log";
}

TEST_F(WebPage, OnlyAnAllowedOriginMayReadTheEndpointsReplies) {
  auto c = client();
  struct Case {
    const char* origin;
    bool allowed;
  };
  // The third origin begins with the allowed one, so comparing prefixes instead of whole origins
  // would fail here.
  for (const Case& k : {Case{"https://games.example.com", true}, Case{"https://evil.example.com", false},
                        Case{"https://games.example.com.evil.example", false}, Case{"", false}}) {
    SCOPED_TRACE(k.origin);
    httplib::Headers headers;
    // The empty case sends no Origin header at all, rather than an empty one.
    if (*k.origin) headers.emplace("Origin", k.origin);
    const auto res = c->Get("/passo/check_conn.php?check=1", headers);
    ASSERT_TRUE(res);
    // An absent header reads as "", so a refused origin must get no permission header, and an
    // allowed one gets itself back.
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), k.allowed ? k.origin : "");
  }
}

}  // namespace

namespace {

// start() is not called here, so the constructor itself has to throw, with the folder's name in
// its message.
TEST(WebPageFolder, AFolderThatIsNotThereStopsTheStartAndIsNamed) {
  const fs::path root = test_support::freshTestFolder("server");
  server::ServerOptions options;
  options.dataDir = root / "data";
  options.webRoot = root / "no-such-page";
  options.log = [](const std::string&) {};
  try {
    server::GameServer s(options);
    ADD_FAILURE() << "the server started without its page";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-page"), std::string::npos) << e.what();
  }
}

}  // namespace
