#pragma once

#include <array>
#include <string>

namespace online {

// The online settings of a build, shared with the game server: the base URL every endpoint path is
// appended to ("https://host:port/folder/", ending in "/") and the six salts mixed into the
// signatures of the requests. They come from a configuration file, never from the source; without
// them every request fails as an unreachable server would.
struct ImpostazioniOnline {
  std::string baseUrl;
  std::string aaa, bbb, ccc, ddd, eee, fff;

  bool configurate() const { return !baseUrl.empty(); }
};

}  // namespace online
