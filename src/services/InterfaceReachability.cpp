/*
 * Decides whether the network counts as reachable from the flags and addresses of the device's
 * interfaces, without sending any traffic. reachable() fetches a new list on each call, through
 * the function given at construction or through systemInterfaces(), and looks for one usable
 * entry. isLoopbackUrl() stands apart and works on the URL's text without a name lookup; its
 * answer is meant for the constructor's loopbackCounts.
 */
#include "services/InterfaceReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace services {

InterfaceReachability::InterfaceReachability(bool loopbackCounts, InterfaceList interfaces)
    : loopbackCounts_(loopbackCounts), interfaces_(interfaces ? std::move(interfaces) : InterfaceList(&systemInterfaces)) {}

bool InterfaceReachability::reachable() const {
  // The forced switch is tested first, so the interfaces are not even listed while it is on.
  if (forcedOffline_) return false;
  const std::vector<NetworkInterface> list = interfaces_();
  // An empty list, which is also what a failed listing gives, makes any_of false and so means
  // offline.
  return std::any_of(list.begin(), list.end(), [&](const NetworkInterface& i) {
    return i.up && i.running && i.hasAddress && (!i.loopback || loopbackCounts_);
  });
}

std::vector<NetworkInterface> InterfaceReachability::systemInterfaces() {
  std::vector<NetworkInterface> list;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) {
    engine::log::warning(std::string("reachability: the network interfaces cannot be listed: ") + std::strerror(errno));
    return list;
  }
  // getifaddrs gives one entry per address (and one per link), several for one interface.
  for (const ifaddrs* a = all; a != nullptr; a = a->ifa_next) {
    if (a->ifa_name == nullptr) continue;
    auto it = std::find_if(list.begin(), list.end(), [&](const NetworkInterface& i) { return i.name == a->ifa_name; });
    if (it == list.end()) {
      NetworkInterface added;
      added.name = a->ifa_name;
      list.push_back(std::move(added));
      it = list.end() - 1;
    }
    // Flags and addresses are merged by OR over an interface's entries, so their order does not
    // matter.
    it->up = it->up || (a->ifa_flags & IFF_UP) != 0;
    it->running = it->running || (a->ifa_flags & IFF_RUNNING) != 0;
    it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK) != 0;
    // ifa_addr may be null for an entry without an address; AF_UNSPEC then leaves hasAddress as it
    // was.
    const int family = a->ifa_addr != nullptr ? a->ifa_addr->sa_family : AF_UNSPEC;
    it->hasAddress = it->hasAddress || family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(all);
  return list;
}

bool InterfaceReachability::isLoopbackUrl(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string host;
  // An IPv6 host stands in brackets because it holds colons itself, so it must be cut out before
  // the port is looked for.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return false;
    host = std::string(rest.substr(1, close - 1));
  } else {
    host = std::string(rest.substr(0, rest.find(':')));
  }
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!host.empty() && host.back() == '.') host.pop_back();
  // ".localhost" has 10 characters, so the size test demands a label in front of it.
  if (host == "localhost" || (host.size() > 10 && host.ends_with(".localhost"))) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6) != 0;
  return false;
}

}  // namespace services
