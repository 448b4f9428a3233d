/*
 * Checks how the online settings are read from a JSON file and where that file is looked for. The
 * tests start from one valid object, change one or a few keys, write it to a fresh folder and read
 * it back. A read ends as loaded, missing or invalid: loaded gives the settings, missing is
 * silent, and invalid carries a one-line error that names the file but shows no salt. The last
 * test works on environment values and paths alone and touches no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/OnlineConfig.h"
#include "support/TestFolder.h"

using services::OnlineConfig;
namespace fs = std::filesystem;

namespace {

// Salts as long as the server's, made of every kind of character a salt may hold.
const std::map<std::string, std::string> kSalts{
    {"aaa", "Aa1!*#aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}, {"bbb", "Bb2!*#bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {"ccc", "Cc3!*#cccccccccccccccccccccccccccccccccccccccccccc"}, {"ddd", "Dd4!*#dddddddddddddddddddddddddddddddddddddddddddd"},
    {"eee", "Ee5!*#eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"}, {"fff", "Ff6!*#ffffffffffffffffffffffffffffffffffffffffffffff"},
};

// Has just the required keys: the base URL and the six salts. The file's optional keys are left
// for the cases to add.
nlohmann::json goodFile() {
  nlohmann::json j{{"baseUrl", "https://games.example.com/passo/"}};
  for (const auto& [key, salt] : kSalts) j[key] = salt;
  return j;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a read
// right after it sees the whole text.
void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(OnlineConfig, AGoodFileGivesTheServersAddressTheSaltsAndTheAuthorityFile) {
  const fs::path dir = test_support::freshTestFolder("online");
  // The authority files must exist, because a caFile that names no file makes the settings
  // invalid.
  fs::create_directories(dir / "certs");
  write(dir / "certs" / "dev-ca.pem", "-----BEGIN CERTIFICATE-----\n");
  write(dir / "absolute-ca.pem", "-----BEGIN CERTIFICATE-----\n");

  struct Case {
    const char* name;
    nlohmann::json file;
    fs::path caFile;
  };
  std::vector<Case> cases{
      {"no caFile: the system's authorities", goodFile(), {}},
      {"an empty caFile is none", goodFile(), {}},
      {"a caFile beside the settings file", goodFile(), dir / "certs" / "dev-ca.pem"},
      {"an absolute caFile", goodFile(), dir / "absolute-ca.pem"},
      {"a local server with a port", goodFile(), {}},
  };
  // The cases are changed by position, so these indexes must follow the order of the table above.
  // A relative caFile is resolved against the folder of the settings file: "certs/dev-ca.pem"
  // becomes dir/certs/dev-ca.pem.
  cases[1].file["caFile"] = "";
  cases[2].file["caFile"] = "certs/dev-ca.pem";
  cases[3].file["caFile"] = (dir / "absolute-ca.pem").string();
  cases[4].file["baseUrl"] = "https://127.0.0.1:8443/";
  cases[4].file["socialUrl"] = "https://127.0.0.1:8443/social/";
  cases[4].file["askLifeObject"] = "life-asked";
  cases[4].file["sendLifeObject"] = "life-sent";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so nothing is left over from the case before.
    write(dir / "online.json", c.file.dump(2));
    const OnlineConfig config = OnlineConfig::read(dir / "online.json");
    ASSERT_EQ(config.status, OnlineConfig::Status::Loaded) << config.error;
    EXPECT_TRUE(config.error.empty());
    EXPECT_EQ(config.settings.baseUrl, c.file["baseUrl"].get<std::string>());
    const services::OnlineSettings& s = config.settings;
    EXPECT_EQ((std::vector<std::string>{s.aaa, s.bbb, s.ccc, s.ddd, s.eee, s.fff}),
              (std::vector<std::string>{kSalts.at("aaa"), kSalts.at("bbb"), kSalts.at("ccc"), kSalts.at("ddd"),
                                        kSalts.at("eee"), kSalts.at("fff")}));
    EXPECT_EQ(s.caFile, c.caFile);
    // An optional key that the file lacks must come back as an empty text, the same default that
    // value() gives here.
    EXPECT_EQ(s.socialUrl, c.file.value("socialUrl", ""));
    EXPECT_EQ(s.askLifeObject, c.file.value("askLifeObject", ""));
    EXPECT_EQ(s.sendLifeObject, c.file.value("sendLifeObject", ""));
  }
}

TEST(OnlineConfig, AFileThatCannotBeUsedSaysWhyInOneLineWithoutTheSalts) {
  const fs::path dir = test_support::freshTestFolder("online");
  struct Case {
    const char* name;
    std::optional<nlohmann::json> json;  // written as JSON, or else `text`
    std::string text;
    const char* says;
  };
  // Sets one key of a valid object, replacing its value or adding the key, so that each case has a
  // single thing wrong.
  auto with = [](const char* key, nlohmann::json value) {
    nlohmann::json j = goodFile();
    j[key] = std::move(value);
    return j;
  };
  auto without = [](const char* key) {
    nlohmann::json j = goodFile();
    j.erase(key);
    return j;
  };
  const std::string cutShort = goodFile().dump().substr(0, 120);  // ends inside the salt of "aaa"
  // The character positions count from 1: in "Aa1 " the space is character 4. The letter outside
  // ASCII takes two bytes after "Cc3", and the first of them is character 4 as well. The "says"
  // texts are fragments, so the rest of the wording may change without breaking a case.
  const std::vector<Case> cases{
      {"cut short", std::nullopt, cutShort, "is not valid JSON (at line 1, column"},
      {"not JSON at all", std::nullopt, "baseUrl = https://games.example.com/\n", "is not valid JSON (at line 1, column 1)"},
      {"an empty file", std::nullopt, "", "is not valid JSON"},
      {"a list, not an object", nlohmann::json::array({goodFile()}), "", "is not a JSON object"},
      {"no base URL", without("baseUrl"), "", "has no \"baseUrl\""},
      {"a base URL that is no text", with("baseUrl", 443), "", "\"baseUrl\" is not a text"},
      {"plain http", with("baseUrl", "http://games.example.com/passo/"), "", "is not an https:// URL"},
      {"no final slash", with("baseUrl", "https://games.example.com/passo"), "", "does not end in \"/\""},
      {"no host", with("baseUrl", "https:///passo/"), "", "names no host"},
      {"a query", with("baseUrl", "https://games.example.com/passo/?x=/"), "", "has a query or a fragment"},
      {"a space", with("baseUrl", "https://games.example.com/my passo/"), "", "white space"},
      {"a user name", with("baseUrl", "https://admin:pw@games.example.com/"), "", "holds a user name"},
      {"a salt missing", without("ddd"), "", "has no salt \"ddd\""},
      {"a salt that is a number", with("eee", 12345), "", "the salt \"eee\" is not a text"},
      {"an empty salt", with("bbb", ""), "", "the salt \"bbb\" is empty"},
      {"a salt with a hyphen", with("fff", kSalts.at("fff") + "-"), "", "the salt \"fff\" has a character other than"},
      {"a salt with a space", with("aaa", "Aa1 " + kSalts.at("aaa")), "", "(character 4)"},
      {"a salt with a letter outside ASCII", with("ccc", "Cc3\xc3\xa8" + kSalts.at("ccc")), "", "(character 4)"},
      {"a misspelt key", with("caFlie", "dev-ca.pem"), "", "has an unknown key \"caFlie\""},
      {"an authority file that is not there", with("caFile", "nowhere.pem"), "", "nowhere.pem is not a file"},
      {"an authority file that is no text", with("caFile", true), "", "\"caFile\" is not a text"},
      {"a social network over plain http", with("socialUrl", "http://127.0.0.1:8443/social/"), "", "\"socialUrl\" is not an https:// URL"},
      {"a social network without its final slash", with("socialUrl", "https://127.0.0.1/social"), "", "\"socialUrl\" does not end"},
      {"an object that is no text", with("askLifeObject", 7), "", "\"askLifeObject\" is not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "online.json";
    // The JSON is used when the case has one, otherwise the raw text. Raw text is needed for the
    // cases that are not valid JSON and so cannot be built as an object.
    write(file, c.json ? c.json->dump() : c.text);
    const OnlineConfig config = OnlineConfig::read(file);
    EXPECT_EQ(config.status, OnlineConfig::Status::Invalid);
    EXPECT_FALSE(config.loaded());
    // A search from the end that may start no later than position 0 finds the text only at the
    // very beginning, so the error must open with the file's path and a colon.
    EXPECT_EQ(config.error.rfind(file.string() + ": ", 0), 0u) << config.error;
    EXPECT_NE(config.error.find(c.says), std::string::npos) << config.error;
    EXPECT_EQ(config.error.find('\n'), std::string::npos) << config.error;
    // The fragment skips the first six characters and takes the twenty after them, so an error
    // that quoted a salt in part would be caught too. All salts are checked, as a parser's message
    // may quote text from anywhere in the file.
    for (const auto& [key, salt] : kSalts)
      EXPECT_EQ(config.error.find(salt.substr(6, 20)), std::string::npos) << "the error shows the salt " << key;
    EXPECT_TRUE(config.settings.baseUrl.empty() || config.status != OnlineConfig::Status::Loaded);
  }
}

TEST(OnlineConfig, NoFileIsQuietlyNoServerButAFolderInItsPlaceIsAnError) {
  const fs::path dir = test_support::freshTestFolder("online");
  // The folder exists but the file does not: that means playing without a server, so no error text
  // is given.
  const OnlineConfig missing = OnlineConfig::read(dir / "online.json");
  EXPECT_EQ(missing.status, OnlineConfig::Status::Missing);
  EXPECT_TRUE(missing.error.empty());
  EXPECT_TRUE(missing.settings.baseUrl.empty());

  // A folder of that name does exist, so it is reported and not taken for a missing file.
  fs::create_directories(dir / "online.json");
  const OnlineConfig folder = OnlineConfig::read(dir / "online.json");
  EXPECT_EQ(folder.status, OnlineConfig::Status::Invalid);
  EXPECT_NE(folder.error.find("is not a file"), std::string::npos) << folder.error;
}

TEST(OnlineConfig, TheFileIsNamedByTheEnvironmentOrLiesInTheDataFolder) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::optional<fs::path> dataDir;
    fs::path expected;
  };
  // The order is: the file named by PASSO_ONLINE_CONFIG, the data folder passed in,
  // PASSO_DATA_DIR, then "passo" under XDG_DATA_HOME, then ".local/share/passo" under HOME. An
  // empty variable counts as unset, so the second case falls through to HOME.
  const std::vector<Case> cases{
      {"named", {{"PASSO_ONLINE_CONFIG", "/etc/passo/dev.json"}, {"PASSO_DATA_DIR", "/data"}}, fs::path("/save"),
       "/etc/passo/dev.json"},
      {"named empty is not named", {{"PASSO_ONLINE_CONFIG", ""}, {"HOME", "/home/ada"}}, std::nullopt,
       "/home/ada/.local/share/passo/online.json"},
      {"the data folder given", {{"PASSO_DATA_DIR", "/data"}}, fs::path("/save"), "/save/online.json"},
      {"the data folder of the settings", {{"PASSO_DATA_DIR", "/data"}}, std::nullopt, "/data/online.json"},
      {"the user's data folder", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ada"}}, std::nullopt, "/xdg/passo/online.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands in for the process environment, so the cases need not change it. An unset variable
    // gives no value, while one set to "" gives an empty text, and the code under test has to
    // treat both alike.
    const auto env = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(OnlineConfig::defaultLocation(env, c.dataDir), c.expected);
  }
}

}  // namespace
