#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/SqliteSettings.h"

namespace services {

// What the program needs to talk to the game server: the base URL every endpoint path is appended
// to, the six salts of the request signatures (secrets shared with the server: never logged), and
// the certificate authorities to trust, for a development server with a certificate of its own.
struct OnlineSettings {
  std::string baseUrl;
  std::string aaa, bbb, ccc, ddd, eee, fff;
  std::filesystem::path caFile;  // empty: the system's certificate authorities
  // The social network: its graph's base URL (empty: none) and the objects a life is asked for and
  // sent as.
  std::string socialUrl;
  std::string askLifeObject, sendLifeObject;
};

// Copies the address and the salts into the game's own settings (any record with the same
// fields), which this layer may not name.
template <class GameSettings>
void copyServerSettings(const OnlineSettings& from, GameSettings& to) {
  to.baseUrl = from.baseUrl;
  to.aaa = from.aaa;
  to.bbb = from.bbb;
  to.ccc = from.ccc;
  to.ddd = from.ddd;
  to.eee = from.eee;
  to.fff = from.fff;
}

// The online settings file, online.json:
//
//   {"baseUrl": "https://games.example.com/passo/",
//    "aaa": "...", "bbb": "...", "ccc": "...", "ddd": "...", "eee": "...", "fff": "...",
//    "caFile": "dev-ca.pem"}
//
// baseUrl: an https URL with a host, ending in "/", with no query, fragment or white space. The six
// salts: non-empty texts of ASCII letters, digits, "!", "*" and "#". caFile, optional: a PEM file of
// certificate authorities, relative to the file's own folder unless absolute; it must exist.
// socialUrl, optional: the social network's graph, an https URL of the same form as baseUrl;
// askLifeObject and sendLifeObject, optional texts: the objects of the life requests. Any
// other key is refused, so a misspelt one is not quietly ignored.
//
// No file is no server: the game plays offline and nothing is said. A file that cannot be used
// gives one line naming the file and what is wrong, without the salts' values, and the game plays
// offline too.
struct OnlineConfig {
  enum class Status { Loaded, Missing, Invalid };

  static constexpr const char* kFileName = "online.json";

  Status status = Status::Missing;
  std::filesystem::path file;  // the file read
  OnlineSettings settings;     // Loaded: what it says
  std::string error;           // Invalid: "FILE: what is wrong"

  bool loaded() const { return status == Status::Loaded; }

  // Where the desktop program looks: $PASSO_ONLINE_CONFIG when set, else online.json in the data
  // folder, `dataDir` when given, else the folder of the stored settings
  // (SqliteSettings::defaultLocation).
  static std::filesystem::path defaultLocation(const std::optional<std::filesystem::path>& dataDir = std::nullopt);
  static std::filesystem::path defaultLocation(const SqliteSettings::EnvLookup& env,
                                               const std::optional<std::filesystem::path>& dataDir = std::nullopt);

  // Reads the file; Missing only when there is no file at that path.
  static OnlineConfig read(const std::filesystem::path& file);
  // Reads the settings from the text of such a file; `file` names it in messages and is where a
  // relative caFile is found from.
  static OnlineConfig parse(std::string_view text, const std::filesystem::path& file);
};

}  // namespace services
