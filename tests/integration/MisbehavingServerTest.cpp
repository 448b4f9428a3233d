// The game's real client in the start scene against servers that misbehave: a reply that is not
// the server's, a reply that never comes, and a server that drops every connection. What the
// player is told, what is sent, and that nothing stored changes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "integration/OnlineGame.h"
#include "progress/StatoSalvato.h"
#include "support/LoopbackHttps.h"
#include "support/TestFolder.h"

namespace {

using integration::Device;
using online::SyncManager;
using test_support::LoopbackHttpsServer;

const std::string kNoInternet{SyncManager::kNoInternetAccess};

// Salts of the test's own: the stubs below do not check signatures.
online::ImpostazioniOnline stubSettings(const std::string& baseUrl) {
  online::ImpostazioniOnline s;
  s.baseUrl = baseUrl;
  s.aaa = "a1b2c3";
  s.bbb = "d4e5f6";
  s.ccc = "g7h8i9";
  s.ddd = "j0k1l2";
  s.eee = "m3n4o5";
  s.fff = "p6q7r8";
  return s;
}

// A device registered long ago as installation 7, with 40 coins and two levels won. It starts with
// no server named, so the start scene's own sync fails at once and sends nothing; the test then
// points its client at `baseUrl` and sends the request under test itself.
struct StubbedDevice {
  StubbedDevice(const std::filesystem::path& caFile, const std::string& baseUrl)
      : device(integration::startSceneRun({}, caFile, ""), "3-2-", 40, 7) {
    device.sync().impostazioni = stubSettings(baseUrl);
    device.statics().risOperazioneServer.clear();
  }
  Device device;
};

struct Stub {
  explicit Stub(const std::string& area)
      : dir(test_support::freshTestFolder(area)),
        authority(test_support::makeAuthority("passo test authority")),
        server(test_support::makeServerCredentials(authority, "IP:127.0.0.1,DNS:localhost")) {
    test_support::writeCertificate(authority, dir / "ca.pem");
  }
  std::filesystem::path caFile() const { return dir / "ca.pem"; }

  std::filesystem::path dir;
  test_support::Credentials authority;
  LoopbackHttpsServer server;
};

// A reply that is no record of the server's is no answer: the sync publishes nothing (a caller
// waiting for it runs out of time), the two requests a player waits on say the network failed,
// and none of them changes what is stored.
TEST(MisbehavingServer, AnUnreadableReplyChangesNothingStored) {
  struct Case {
    const char* name;
    void (*send)(SyncManager&);
    const char* published;
  } cases[] = {
      {"upuser", [](SyncManager& s) { s.setUp_Level(); }, ""},
      {"set_use_coins", [](SyncManager& s) { s.setUse_Coins(-10, 30, "0", "compraEnergia"); }, kNoInternet.c_str()},
      {"fbconnect", [](SyncManager& s) { s.setsync_FBID_onServer("fb-9"); }, kNoInternet.c_str()},
  };
  for (const Case& c : cases) {
    Stub stub("integration");
    stub.server.post("/passo/.*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
    });
    stub.server.start();
    StubbedDevice d(stub.caFile(), stub.server.url("/passo/"));
    c.send(d.device.sync());
    d.device.sim.wait(3.0);
    ASSERT_EQ(stub.server.seenCount(), 1u) << c.name;
    EXPECT_EQ(stub.server.seen()[0].path, std::string("/passo/") + c.name + ".php");
    EXPECT_EQ(d.device.statics().risOperazioneServer, c.published) << c.name;
    EXPECT_EQ(d.device.intSetting("nCoins"), 40) << c.name;
    EXPECT_EQ(d.device.textSetting("statusLVL"), "3-2-") << c.name;
    const progress::StatoSalvato stored(d.device.sim.world().settings());
    EXPECT_EQ(stored.idFacebook(), "0") << c.name << ": no account linked";
    EXPECT_FALSE(stored.fbauth()) << c.name;
  }
}

// A server that takes a coin use and never answers: the attempt ends at the request's time limit,
// the player is told the network failed, the request went out once (the server may have it, so it
// is not sent again), and the coins stay as they were.
TEST(MisbehavingServer, ACoinUseWhoseReplyNeverComesFailsOnceAtTheTimeLimit) {
  Stub stub("integration");
  stub.server.post("/passo/set_use_coins.php", [&stub](const httplib::Request&, httplib::Response& res) {
    stub.server.waitForRelease();
    res.set_content("{\"risp\":\"ok\",\"num_coins_attuali\":30}", "application/json");
  });
  stub.server.start();
  StubbedDevice d(stub.caFile(), stub.server.url("/passo/"));
  const auto sent = std::chrono::steady_clock::now();
  d.device.sync().setUse_Coins(-10, 30, "0", "compraEnergia");
  EXPECT_EQ(d.device.result(), kNoInternet);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, SyncManager::kTempoRichiesta - std::chrono::seconds(1))
      << "the failure comes when the request's time is up, not before";
  d.device.sim.wait(1.0);
  EXPECT_EQ(stub.server.seenCount(), 1u);
  EXPECT_EQ(d.device.intSetting("nCoins"), 40);
  stub.server.release();
}

// A listener that accepts every connection and closes it a moment later, before a word of TLS:
// each attempt ends in a transport error. It counts the connections it closed.
class DroppingListener {
 public:
  DroppingListener() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const sockaddr_in any = test_support::loopbackAddress(0);
    if (listener_.fd() < 0 || ::bind(listener_.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        ::listen(listener_.fd(), 16) != 0)
      throw std::runtime_error("a dropping listener");
    port_ = test_support::portOf(listener_.fd());
    thread_ = std::thread([this] { run(); });
  }
  ~DroppingListener() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return port_; }
  int closed() const { return closed_; }

 private:
  void run() {
    std::mt19937 random(7);
    while (!stop_) {
      pollfd p{listener_.fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const test_support::Socket connection(::accept(listener_.fd(), nullptr, nullptr));
      if (connection.fd() < 0) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 51));
      ::shutdown(connection.fd(), SHUT_RDWR);
      ++closed_;
    }
  }

  test_support::Socket listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> closed_{0};
  std::thread thread_;
};

// A request that keeps failing is sent five times in all, and the failure is published when the
// third attempt has failed: the player hears of it while the last two are still under way.
TEST(MisbehavingServer, ARequestThatKeepsFailingIsSentFiveTimesAndFailsAtTheThird) {
  Stub stub("integration");  // only for its authority: nothing listens on its server
  DroppingListener listener;
  StubbedDevice d(stub.caFile(), "https://127.0.0.1:" + std::to_string(listener.port()) + "/passo/");
  d.device.sync().setUse_Coins(-10, 30, "0", "compraEnergia");
  int closedAtPublication = -1;
  for (int frame = 0; frame < 30 * 30 && d.device.statics().risOperazioneServer.empty(); ++frame) {
    d.device.sim.wait(1.0 / 30.0);
    if (!d.device.statics().risOperazioneServer.empty()) closedAtPublication = listener.closed();
  }
  EXPECT_EQ(d.device.statics().risOperazioneServer, kNoInternet);
  EXPECT_EQ(closedAtPublication, 3);
  for (int frame = 0; frame < 60 && d.device.sim.world().http().inFlight() > 0; ++frame) d.device.sim.wait(1.0 / 30.0);
  d.device.sim.wait(1.0);
  EXPECT_EQ(listener.closed(), 5) << "one send and four re-sends, no more";
  EXPECT_EQ(d.device.intSetting("nCoins"), 40);
}

}  // namespace
