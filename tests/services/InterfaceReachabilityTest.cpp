/*
 * Checks how the game decides whether its server can be reached, from a list of network interfaces
 * and from the server's URL. Most checks hand in a made-up list through a callback, so they do not
 * depend on the machine; one reads the system's own list. The constructor's flag says whether the
 * server is on this machine, which is what makes loopback count. The URL checks cover the test
 * that tells such a server from others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/InterfaceReachability.h"

using services::InterfaceReachability;
using services::NetworkInterface;

namespace {

// The four flags are, in order: up, running, loopback, has an address. The tables below pass them
// by position.
NetworkInterface interface(const char* name, bool up, bool running, bool loopback, bool hasAddress) {
  NetworkInterface i;
  i.name = name;
  i.up = up;
  i.running = running;
  i.loopback = loopback;
  i.hasAddress = hasAddress;
  return i;
}

const NetworkInterface kLoopback = interface("lo", true, true, true, true);
const NetworkInterface kWifi = interface("wlan0", true, true, false, true);

TEST(InterfaceReachability, ReachableWhileAnInterfaceIsUpRunningAndAddressedAndLoopbackOnlyForALocalServer) {
  struct Case {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    bool forLocalServer, forOtherServer;
  };
  // An interface counts when it is up, running and has an address, all three on the same
  // interface. Each list is tried with both kinds of server: loopback alone gives true for a local
  // one and false for another.
  const std::vector<Case> cases{
      {"no interfaces", {}, false, false},
      {"loopback alone", {kLoopback}, true, false},
      {"Wi-Fi with an address", {kLoopback, kWifi}, true, true},
      {"Wi-Fi down", {kLoopback, interface("wlan0", false, true, false, true)}, true, false},
      {"cable pulled: up, not running", {kLoopback, interface("eth0", true, false, false, true)}, true, false},
      {"link but no address yet", {kLoopback, interface("eth0", true, true, false, false)}, true, false},
      {"loopback down", {interface("lo", false, false, true, true)}, false, false},
      {"one good among bad", {interface("eth0", true, false, false, true), interface("wwan0", true, true, false, true)},
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto list = [&] { return c.interfaces; };
    EXPECT_EQ(InterfaceReachability(true, list).reachable(), c.forLocalServer);
    EXPECT_EQ(InterfaceReachability(false, list).reachable(), c.forOtherServer);
  }
}

TEST(InterfaceReachability, AskingAgainSeesTheInterfacesOfNowAndForcingOfflineWinsUntilLifted) {
  std::vector<NetworkInterface> now{kLoopback};
  // The callback captures the vector by reference, so adding an interface later changes what the
  // same object finds at the next question.
  InterfaceReachability reachability(false, [&] { return now; });
  EXPECT_FALSE(reachability.reachable());
  now.push_back(kWifi);  // joined a network
  EXPECT_TRUE(reachability.reachable());

  reachability.setForcedOffline(true);
  EXPECT_FALSE(reachability.reachable());
  EXPECT_TRUE(reachability.forcedOffline());
  // Lifting the override brings back the answer of the interfaces, which were good all along.
  reachability.setForcedOffline(false);
  EXPECT_TRUE(reachability.reachable());
}

TEST(InterfaceReachability, TheSystemsListHasTheLoopbackInterfaceUpAndAddressed) {
  // Every machine the game runs on has one; a test sandbox without a network has at least that.
  const std::vector<NetworkInterface> list = InterfaceReachability::systemInterfaces();
  const auto lo = std::find_if(list.begin(), list.end(), [](const NetworkInterface& i) { return i.loopback; });
  ASSERT_NE(lo, list.end());
  EXPECT_TRUE(lo->up);
  EXPECT_TRUE(lo->hasAddress);
  // No list is passed here, so the object asks the system itself.
  EXPECT_TRUE(InterfaceReachability(true).reachable()) << "a server on this machine is reachable through loopback";
}

TEST(InterfaceReachability, ALoopbackUrlNamesThisMachine) {
  struct Case {
    const char* url;
    bool loopback;
  };
  // The host alone decides. The whole 127 block counts, letter case and a final dot do not matter,
  // and names ending in ".localhost" count while "notlocalhost" does not. A user name before the
  // host is skipped and an address in the query is ignored. A text without a scheme is not a
  // loopback URL.
  const std::vector<Case> cases{
      {"https://127.0.0.1:8443/passo/", true},
      {"https://127.45.0.9/", true},
      {"https://localhost/passo/", true},
      {"https://LocalHost.:8443/", true},
      {"https://dev.localhost/", true},
      {"https://[::1]:8443/passo/", true},
      {"https://user@127.0.0.1/", true},
      {"https://games.example.com/passo/", false},
      {"https://128.0.0.1/", false},
      {"https://10.0.0.2/", false},
      {"https://localhost.example.com/", false},
      {"https://notlocalhost/", false},
      {"https://[::2]/", false},
      {"https://example.com/?next=127.0.0.1", false},
      {"127.0.0.1", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(InterfaceReachability::isLoopbackUrl(c.url), c.loopback) << c.url;
}

}  // namespace
