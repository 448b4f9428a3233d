// The data folder of a server: online.json with its base URL, salts and certificate, made on the
// first start and kept by the next ones.

#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/ServerFiles.h"

namespace {

using namespace server_test;

// Opens in binary mode, so later comparisons are byte for byte. A file that cannot be opened gives
// an empty string instead of an error, and readJson then throws on the empty text.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

nlohmann::json readJson(const fs::path& path) { return nlohmann::json::parse(readFile(path)); }

// Keeps the mode bits alone, so a comparison with owner_read and owner_write is exact: one extra
// bit for the group or for others makes it fail.
fs::perms permissionsOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// A port nobody listens on now.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero initialisation leaves sin_port at 0, which asks the kernel to choose an unused port when
  // the socket is bound.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // getsockname reports the port the kernel chose. The socket is closed afterwards so that the
  // server under test can bind the same port itself.
  socklen_t size = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

TEST(ServerFiles, FirstStartWritesSaltsAndACertificateOnlyTheOwnerReads) {
  const fs::path dir = test_support::freshTestFolder("server") / "data";
  TestServer running(dir, "");
  // TestServer asks for port 0 unless told otherwise, so the real number is known only after the
  // start. The base URL below must carry this number, not the 0 of the options.
  const int port = running.server().port();
  ASSERT_GT(port, 0);

  const nlohmann::json settings = readJson(dir / "online.json");
  EXPECT_EQ(settings["baseUrl"], "https://127.0.0.1:" + std::to_string(port) + "/passo/");
  // Each salt has a fixed length of its own, and these are not all equal: ccc has 48 characters,
  // fff 50 and the others 49.
  const std::pair<const char*, std::size_t> salts[] = {{"aaa", 49}, {"bbb", 49}, {"ccc", 48},
                                                       {"ddd", 49}, {"eee", 49}, {"fff", 50}};
  std::set<std::string> distinct;
  for (const auto& [name, length] : salts) {
    // This has to stop the test when a name is missing, because operator[] on a const JSON object
    // must not be given an absent key.
    ASSERT_TRUE(settings.contains(name)) << name;
    const std::string salt = settings[name];
    EXPECT_EQ(salt.size(), length) << name;
    // npos means that no character lies outside the 65 listed: letters, digits and the three
    // signs.
    EXPECT_EQ(salt.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!*#"),
              std::string::npos)
        << name;
    distinct.insert(salt);
  }
  // The set drops duplicates, so a size of six proves that no two salts are equal.
  EXPECT_EQ(distinct.size(), 6u);
  EXPECT_EQ(fs::path(settings["caFile"].get<std::string>()), fs::absolute(dir / "server-cert.pem"));
  // What the server runs on is what it wrote.
  EXPECT_EQ(running.salts().aaa, settings["aaa"]);
  EXPECT_EQ(running.salts().fff, settings["fff"]);

  // The private key and the database hold secrets as much as the settings do, so all four files
  // must be readable and writable by their owner and nobody else.
  for (const char* file : {"online.json", "server-cert.pem", "server-key.pem", "passo-server.sqlite"})
    EXPECT_EQ(permissionsOf(dir / file), fs::perms::owner_read | fs::perms::owner_write) << file;

  // The certificate names the loopback address and localhost, and its key is the one beside it.
  std::FILE* certFile = std::fopen((dir / "server-cert.pem").c_str(), "r");
  std::FILE* keyFile = std::fopen((dir / "server-key.pem").c_str(), "r");
  // Both handles are checked before use, since the PEM readers and fclose need an open file.
  ASSERT_TRUE(certFile && keyFile);
  X509* certificate = PEM_read_X509(certFile, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_PrivateKey(keyFile, nullptr, nullptr, nullptr);
  std::fclose(certFile);
  std::fclose(keyFile);
  ASSERT_TRUE(certificate && key);
  // These checks return 1 for a match, 0 for none and a negative number for an error. The names
  // that must not match are therefore compared as "not 1", which covers both other results.
  EXPECT_EQ(X509_check_ip_asc(certificate, "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_host(certificate, "localhost", 0, 0, nullptr), 1);
  EXPECT_NE(X509_check_host(certificate, "example.com", 0, 0, nullptr), 1);
  EXPECT_NE(X509_check_ip_asc(certificate, "10.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_private_key(certificate, key), 1);
  X509_free(certificate);
  EVP_PKEY_free(key);

  // A client that trusts that certificate is served, by address and by name.
  EXPECT_EQ(running.client().get("check_conn.php?check=1").risp(), "ok");
  EXPECT_EQ(GameClient(port, dir / "server-cert.pem", "localhost").get("check_conn.php?check=1").risp(), "ok");
}

// Each server makes its certificate in its own data folder. The client calls the first server's
// port but trusts the second one's certificate, so the TLS handshake fails and no HTTP reply
// arrives.
TEST(ServerFiles, AClientTrustingAnotherCertificateGetsNoReply) {
  const fs::path root = test_support::freshTestFolder("server");
  TestServer running(root / "data", "");
  TestServer other(root / "other", "");
  EXPECT_FALSE(GameClient(running.server().port(), other.server().files().certificateFile)
                   .get("check_conn.php?check=1")
                   .arrived);
}

TEST(ServerFiles, LaterStartsKeepSaltsAndCertificateAndMoveOnlyThePort) {
  const fs::path dir = test_support::freshTestFolder("server") / "data";
  // Declared outside the block below, which ends the first server's life before its files are
  // edited and a second server opens the same folder.
  std::string certificate, key;
  online::ImpostazioniOnline first;
  std::int64_t installation = 0;
  {
    TestServer running(dir, "");
    first = running.salts();
    certificate = readFile(dir / "server-cert.pem");
    key = readFile(dir / "server-key.pem");
    // Registers with status "3-" and 5 coins. The last sync of this test must find the same
    // installation number and the same 5 coins.
    installation = running.client().post("setuser.php", server::testing::registrationForm(first, "3-", "5")).number("id");
    ASSERT_GT(installation, 0);
  }
  // An operator's own key survives the rewrite.
  nlohmann::json edited = readJson(dir / "online.json");
  edited["note"] = "kept";
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(edited["socialUrl"].get<std::string>().rfind("https://127.0.0.1:", 0), 0u) << edited.dump();
  edited["askLifeObject"] = "operator-life";
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the second server reads it.
  std::ofstream(dir / "online.json") << edited.dump();

  const int port = freePort();
  TestServer again(dir, "", {}, port);
  const nlohmann::json settings = readJson(dir / "online.json");
  EXPECT_EQ(settings["baseUrl"], "https://127.0.0.1:" + std::to_string(port) + "/passo/");
  for (const char* name : {"aaa", "bbb", "ccc", "ddd", "eee", "fff"}) EXPECT_TRUE(settings.contains(name));
  EXPECT_EQ(settings["aaa"], first.aaa);
  EXPECT_EQ(settings["fff"], first.fff);
  EXPECT_EQ(settings["note"], "kept");
  // The social network moves with the port; the objects of the life requests stay as written.
  EXPECT_EQ(settings["socialUrl"], "https://127.0.0.1:" + std::to_string(port) + "/social/");
  EXPECT_EQ(settings["askLifeObject"], "operator-life");
  // This object was not edited, so it still has the value the first start wrote, next to the
  // edited one above.
  EXPECT_EQ(settings["sendLifeObject"], "passo-life-sent");
  EXPECT_EQ(readFile(dir / "server-cert.pem"), certificate);
  EXPECT_EQ(readFile(dir / "server-key.pem"), key);
  // A client built on the first start's settings still signs right, and finds its installation.
  const Reply sync = again.client().post(
      "upuser.php", server::testing::syncForm(first, "0", std::to_string(installation), "3-", "5"));
  EXPECT_EQ(sync.risp(), "ok");
  EXPECT_EQ(sync.number("num_coins"), 5);
}

TEST(ServerFiles, SettingsThatCannotBeUsedStopTheStartAndStayAsTheyAre) {
  const fs::path root = test_support::freshTestFolder("server");
  std::string good;
  {
    TestServer running(root / "good", "");
    good = readFile(root / "good" / "online.json");
  }
  const nlohmann::json base = nlohmann::json::parse(good);
  // Both helpers work on a copy of the valid settings, so each case breaks one thing and a refusal
  // can have no other cause.
  auto with = [&](const char* name, const nlohmann::json& value) {
    nlohmann::json changed = base;
    changed[name] = value;
    return changed.dump();
  };
  auto without = [&](const char* name) {
    nlohmann::json changed = base;
    changed.erase(name);
    return changed.dump();
  };
  // Drops the first character of ccc, leaving 47 where 48 are needed; the characters that remain
  // are all allowed.
  const std::string shortSalt = base["ccc"].get<std::string>().substr(1);
  std::string badCharacter = base["ddd"];
  // Replaces one character in place, so the length stays right and only the alphabet is broken.
  badCharacter[3] = '$';
  const std::pair<const char*, std::string> cases[] = {
      {"a salt one character short", with("ccc", shortSalt)},
      {"a salt with a character of no salt", with("ddd", badCharacter)},
      {"a salt that is no text", with("eee", 7)},
      {"a salt missing", without("bbb")},
      {"not JSON", good.substr(0, good.size() / 2)},
      {"a JSON array", "[1, 2]"},
  };
  int n = 0;
  for (const auto& [what, text] : cases) {
    // A folder for each case, case1 to case6, so no database or certificate of an earlier case can
    // affect the next.
    const fs::path dir = root / ("case" + std::to_string(++n));
    fs::create_directories(dir);
    std::ofstream(dir / "online.json") << text;
    server::ServerOptions options;
    options.dataDir = dir;
    options.log = [](const std::string&) {};
    // The constructor itself must throw: start() is never called here, so bad settings are found
    // before the server listens.
    EXPECT_THROW(server::GameServer{options}, std::runtime_error) << what;
    // Compares the whole text, so even a rewrite with the same meaning but another layout would
    // fail.
    EXPECT_EQ(readFile(dir / "online.json"), text) << what;
  }
}

}  // namespace
