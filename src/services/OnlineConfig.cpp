/*
 * Finds, reads and checks the JSON file that holds the online settings. defaultLocation() picks
 * the path, read() deals with the file system and hands the text to parse(), which checks the keys
 * and values one after another and stops at the first problem. The outcome is carried in the
 * returned status: a missing file is kept apart from an invalid one, and an invalid one has a
 * reason that starts with the file's path.
 */
#include "services/OnlineConfig.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace services {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Ties a JSON key to the settings member it fills, so that the check for unknown keys and the loop
// that reads the salts work from the same table.
struct Salt {
  const char* key;
  std::string OnlineSettings::*field;
};
constexpr std::array<Salt, 6> kSalts{{{"aaa", &OnlineSettings::aaa},
                                      {"bbb", &OnlineSettings::bbb},
                                      {"ccc", &OnlineSettings::ccc},
                                      {"ddd", &OnlineSettings::ddd},
                                      {"eee", &OnlineSettings::eee},
                                      {"fff", &OnlineSettings::fff}}};

// Spelled out as ranges rather than with isalnum, whose answer depends on the locale.
bool saltCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '*' || c == '#';
}

// Why the text is no base URL of the game server; empty when it is one.
std::string baseUrlProblem(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.compare(0, kScheme.size(), kScheme) != 0) return "is not an https:// URL";
  // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would make
  // them count as control characters.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return "holds white space or a control character";
  if (url.find_first_of("?#") != std::string::npos) return "has a query or a fragment";
  const std::string_view rest = std::string_view(url).substr(kScheme.size());
  const auto hostEnd = rest.find('/');
  if (hostEnd == 0 || rest.empty() || rest.front() == ':') return "names no host";
  // Only the part before the first slash is searched, so an "@" in the path is accepted. Without a
  // slash hostEnd is npos, and substr takes the whole rest.
  if (rest.substr(0, hostEnd).find('@') != std::string_view::npos) return "holds a user name";
  if (url.back() != '/') return "does not end in \"/\"";
  return {};
}

// "line L, column C" of a byte offset in the text, for a parse error: the text itself holds
// secrets and is never quoted.
std::string placeOf(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Starts from a fresh OnlineConfig, so settings already read by parse() do not travel along with
// an error.
OnlineConfig invalid(const fs::path& file, std::string reason) {
  OnlineConfig c;
  c.status = OnlineConfig::Status::Invalid;
  c.file = file;
  c.error = file.string() + ": " + reason;
  return c;
}

}  // namespace

fs::path OnlineConfig::defaultLocation(const std::optional<fs::path>& dataDir) {
  return defaultLocation(
      [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      dataDir);
}

fs::path OnlineConfig::defaultLocation(const SqliteSettings::EnvLookup& env, const std::optional<fs::path>& dataDir) {
  // A variable that is set but empty counts as not set. A named file wins over dataDir as well.
  if (auto named = env("PASSO_ONLINE_CONFIG"); named && !named->empty()) return fs::path(*named);
  const fs::path folder = dataDir ? *dataDir : SqliteSettings::defaultLocation(env).parent_path();
  return folder / kFileName;
}

OnlineConfig OnlineConfig::read(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  // Tested before ec, because status() may set ec for a missing file too, and that case must come
  // out as Missing rather than Invalid.
  if (status.type() == fs::file_type::not_found) {
    OnlineConfig c;
    c.status = Status::Missing;
    c.file = file;
    return c;
  }
  if (ec) return invalid(file, "cannot be read: " + ec.message());
  // A folder or a device is turned down here, before it is opened.
  if (!fs::is_regular_file(status)) return invalid(file, "is not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return invalid(file, std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return invalid(file, "cannot be read");
  return parse(text.str(), file);
}

OnlineConfig OnlineConfig::parse(std::string_view text, const fs::path& file) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1 while placeOf() takes an offset from 0, hence the
    // subtraction; the test keeps 0 from wrapping round.
    return invalid(file, "is not valid JSON (at " + placeOf(text, e.byte > 0 ? e.byte - 1 : 0) + ")");
  }
  if (!j.is_object()) return invalid(file, "is not a JSON object");

  // Refusing unknown keys turns a misspelt optional key, such as "caFiel", into an error instead
  // of a setting silently left out.
  for (const auto& [key, value] : j.items()) {
    bool known = key == "baseUrl" || key == "caFile" || key == "socialUrl" || key == "askLifeObject" ||
                 key == "sendLifeObject";
    for (const Salt& s : kSalts) known = known || key == s.key;
    if (!known) return invalid(file, "has an unknown key \"" + key + "\"");
  }

  OnlineConfig c;
  c.file = file;
  const auto base = j.find("baseUrl");
  if (base == j.end()) return invalid(file, "has no \"baseUrl\"");
  if (!base->is_string()) return invalid(file, "\"baseUrl\" is not a text");
  c.settings.baseUrl = base->get<std::string>();
  if (const std::string problem = baseUrlProblem(c.settings.baseUrl); !problem.empty())
    return invalid(file, "\"baseUrl\" " + problem + " (it is the server's folder for the game, as https://host/folder/)");

  // Every salt in the table is required and must not be empty, unlike the optional keys further
  // down.
  for (const Salt& s : kSalts) {
    const auto salt = j.find(s.key);
    if (salt == j.end()) return invalid(file, std::string("has no salt \"") + s.key + "\"");
    if (!salt->is_string()) return invalid(file, std::string("the salt \"") + s.key + "\" is not a text");
    std::string value = salt->get<std::string>();
    if (value.empty()) return invalid(file, std::string("the salt \"") + s.key + "\" is empty");
    // The message gives only the position, counted from 1, and not the character or the salt,
    // which is a secret.
    for (std::size_t i = 0; i < value.size(); ++i)
      if (!saltCharacter(value[i]))
        return invalid(file, std::string("the salt \"") + s.key + "\" has a character other than ASCII letters, digits, " +
                                 "\"!\", \"*\" and \"#\" (character " + std::to_string(i + 1) + ")");
    c.settings.*s.field = std::move(value);
  }

  // Optional, but once present it must pass the same checks as baseUrl; an empty text is therefore
  // an error, not a way to leave it out.
  if (const auto social = j.find("socialUrl"); social != j.end()) {
    if (!social->is_string()) return invalid(file, "\"socialUrl\" is not a text");
    c.settings.socialUrl = social->get<std::string>();
    if (const std::string problem = baseUrlProblem(c.settings.socialUrl); !problem.empty())
      return invalid(file, "\"socialUrl\" " + problem + " (it is the social network's graph, as https://host/folder/)");
  }
  // Both are optional and taken as they stand, with no check beyond being a text; a missing key
  // leaves the member at its default.
  for (const auto& [key, target] : {std::pair{"askLifeObject", &OnlineSettings::askLifeObject},
                                    std::pair{"sendLifeObject", &OnlineSettings::sendLifeObject}}) {
    const auto object = j.find(key);
    if (object == j.end()) continue;
    if (!object->is_string()) return invalid(file, std::string("\"") + key + "\" is not a text");
    c.settings.*target = object->get<std::string>();
  }

  if (const auto ca = j.find("caFile"); ca != j.end()) {
    if (!ca->is_string()) return invalid(file, "\"caFile\" is not a text");
    const fs::path named = ca->get<std::string>();
    if (!named.empty()) {
      // A relative name is taken from the config file's folder, not the working directory:
      // "ca.pem" in /etc/game/online.json means /etc/game/ca.pem. An empty name skips all this and
      // leaves the setting at its default.
      const fs::path path = named.is_absolute() ? named : file.parent_path() / named;
      std::error_code ec;
      // With ec passed, a path that is missing or cannot be examined gives false instead of
      // throwing, and so ends in the same message.
      if (!fs::is_regular_file(path, ec)) return invalid(file, "\"caFile\" " + path.string() + " is not a file");
      c.settings.caFile = path;
    }
  }
  // Set last, so Loaded is returned only when all the checks above have passed.
  c.status = Status::Loaded;
  return c;
}

}  // namespace services
