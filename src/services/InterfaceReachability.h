#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/NetworkReachability.h"

namespace services {

// One network interface as the system lists it, reduced to what reachability asks.
struct NetworkInterface {
  std::string name;
  bool up = false;         // administratively up (IFF_UP)
  bool running = false;    // the link works (IFF_RUNNING)
  bool loopback = false;   // IFF_LOOPBACK
  bool hasAddress = false; // holds an IPv4 or IPv6 address
};

// Reachability as the device's interfaces say it: the network is reachable while some interface
// is up, running and holds an IPv4 or IPv6 address. The loopback interface counts only for a game
// server on this machine (a development server on 127.0.0.1, say); for any other it reaches
// nothing. Each question looks at the interfaces afresh, so a cable pulled or a Wi-Fi joined is
// seen at the next request. A switch forces offline whatever the interfaces say.
class InterfaceReachability final : public engine::NetworkReachability {
 public:
  using InterfaceList = std::function<std::vector<NetworkInterface>()>;

  // `loopbackCounts`: the server the game talks to is on this machine (see isLoopbackUrl).
  // `interfaces` lists the interfaces; the system's (getifaddrs) when none is given.
  explicit InterfaceReachability(bool loopbackCounts = false, InterfaceList interfaces = {});

  bool reachable() const override;

  void setForcedOffline(bool offline) { forcedOffline_ = offline; }
  bool forcedOffline() const { return forcedOffline_; }

  // The interfaces of this device, one entry per interface, from getifaddrs; empty when the
  // system will not list them.
  static std::vector<NetworkInterface> systemInterfaces();
  // Whether the URL's host is this machine: "localhost" (or a name under it), 127.0.0.0/8 or ::1.
  static bool isLoopbackUrl(std::string_view url);

 private:
  bool loopbackCounts_;
  InterfaceList interfaces_;
  bool forcedOffline_ = false;
};

}  // namespace services
