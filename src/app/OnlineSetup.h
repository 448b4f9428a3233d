#pragma once

// How the program reaches the game server: the online settings file it reads, and the services it
// installs for the game from it (the HTTP client, the digests, the network reachability).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace scenes {
struct GameConfig;
}

namespace services {
class SocialDialogs;
}

namespace app {

// What the command line says of the game server.
struct OnlineChoice {
  std::optional<std::filesystem::path> file;  // --online FILE: the online settings to read
  bool offline = false;                       // --offline: no server, whatever the settings say
};

// What was found and installed.
struct OnlineSetup {
  bool online = false;          // the game talks to the server of the settings
  std::filesystem::path file;   // the settings file read, when one was looked for
  std::string warning;          // a line for the terminal: the file named or found cannot be used
  std::string description;      // one line: which server, or why none
};

// Reads the online settings and puts into `config` what the game needs to reach the server:
// - always the digests (OpenSSL);
// - with usable settings: the server's address and salts (GameConfig::online), the HTTP client on
//   libcurl (trusting the settings' caFile when they name one) and the reachability of the
//   device's interfaces, loopback counting for a server on this machine;
// - with a socialUrl in them as well: the graph client of the social network on libcurl, with the
//   `dialogs` (the social network's login and friend picker as the program shows them; none: both
//   are cancelled at once, for a run with nobody to answer them), its login kept beside the settings file of the data folder
//   (social-session.json; none for a save kept in memory), and, when $PASSO_SOCIAL_TOKEN is
//   set, that token of the real network as its session instead of a login; the life requests'
//   objects in GameConfig::social;
// - without: no HTTP client, so every request fails as an unreachable server would, and the
//   reachability of the interfaces (forced offline for --offline).
// The settings are choice.file when given; else `lookIn`, the file of the data folder
// (services::OnlineConfig::defaultLocation), quietly skipped when it does not exist; nothing is
// looked for when `lookIn` is empty, as for a save kept in memory, which would otherwise register a
// new installation with the server on every run. A file that cannot be used (or one named that
// does not exist) gives the warning, and the game plays offline.
OnlineSetup setUpOnline(const OnlineChoice& choice, const std::optional<std::filesystem::path>& lookIn,
                        scenes::GameConfig& config, std::shared_ptr<services::SocialDialogs> dialogs = nullptr);

}  // namespace app
