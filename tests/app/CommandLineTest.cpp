/*
 * Feeds argument lists, without a program name, to app::parseCommandLine and checks the outcome. A
 * good list yields a CommandLine whose fields are compared with what was asked for; a bad one
 * yields an empty optional and an error text that has to name the option at fault. Most checks run
 * from tables, so a new option value usually needs just another row.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using app::CommandLine;
using app::parseCommandLine;

// Every numeric option refuses what does not read as the number it takes, and says which option
// and which value: nothing falls back to 0 or to a default.
TEST(CommandLine, EveryNumericOptionRefusesABadNumberByName) {
  // The whole text must be a number of the right kind: " 3" and "3x" fail although std::stoi would
  // take both as 3. Others are out of range: 4294967296 is one more than a 32-bit unsigned seed
  // can hold, and 1e400 is beyond a double. "10x10" has the right form for a size and is still
  // refused, as is a fixed step of 2, so these options have limits of their own.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"--level", "abc"},      {"--level", "0"},        {"--level", "2.5"},          {"--level", ""},
      {"--level", " 3"},       {"--level", "3x"},       {"--level", "99999999999"},  {"--scene", "start"},
      {"--scene", "-1"},       {"--seed", "-1"},        {"--seed", "1e3"},           {"--seed", "4294967296"},
      {"--fps", "0"},          {"--fps", "thirty"},     {"--fps", "30.5"},           {"--seconds", "0"},
      {"--seconds", "nan"},    {"--seconds", "-3"},     {"--after", "-1"},           {"--after", "inf"},
      {"--after", "soon"},     {"--max-seconds", "0"},  {"--max-seconds", "1e400"},  {"--fixed-step", "0"},
      {"--fixed-step", "1/30"}, {"--fixed-step", "2"},  {"--size", "100"},           {"--size", "10x10"},
      {"--size", "360x"},
  };
  for (const auto& [option, value] : refused) {
    // Fresh for each pair, so a message left by an earlier refusal cannot satisfy the checks
    // below.
    std::string error;
    const auto parsed = parseCommandLine({"--headless", option, value}, error);
    EXPECT_FALSE(parsed.has_value()) << option << " " << value;
    EXPECT_NE(error.find(option), std::string::npos) << error;
    // The quotes matter for the empty value: searching for an empty string succeeds in any text,
    // while searching for "" with its quotes succeeds only if the message really shows the value.
    EXPECT_NE(error.find("\"" + value + "\""), std::string::npos) << error;
  }
}

TEST(CommandLine, GoodNumbersReachTheirOptions) {
  struct Case {
    std::vector<std::string> args;
    // A predicate rather than an expected value, because the options land in fields of different
    // types and places.
    std::function<bool(const CommandLine&)> holds;
  };
  // Several rows sit right at a limit: 4294967295 is the largest seed taken, and --after accepts 0
  // although --seconds and --max-seconds refuse it. Seed 0 is checked together with seedGiven,
  // which tells a chosen zero from no seed at all. Exponents are fine for --seconds, where 1e1
  // gives 10, but not for --seed. An explicit size also has to turn fitToDisplay off.
  const std::vector<Case> cases = {
      {{"--level", "12"}, [](const CommandLine& c) { return c.desktop.level == 12; }},
      {{"--scene", "1"}, [](const CommandLine& c) { return c.desktop.scene == 1; }},
      {{"--seed", "4294967295"}, [](const CommandLine& c) { return c.seedGiven && c.seed == 4294967295u; }},
      {{"--seed", "0"}, [](const CommandLine& c) { return c.seedGiven && c.seed == 0u; }},
      {{"--fps", "60"}, [](const CommandLine& c) { return c.desktop.fps == 60; }},
      {{"--fixed-step", "0.025"}, [](const CommandLine& c) { return c.desktop.fixedStep == 0.025f; }},
      {{"--after", "0"}, [](const CommandLine& c) { return c.desktop.after == 0.0; }},
      {{"--max-seconds", "2.5"}, [](const CommandLine& c) { return c.desktop.maxSeconds == 2.5; }},
      {{"--seconds", "1e1"}, [](const CommandLine& c) { return c.demoSeconds == 10.0; }},
      {{"--size", "360x640"},
       [](const CommandLine& c) { return c.desktop.width == 360 && c.desktop.height == 640 && !c.desktop.fitToDisplay; }},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = parseCommandLine(c.args, error);
    // Stops the test here on a refusal, since the next check dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << c.args[0] << " " << c.args[1] << ": " << error;
    EXPECT_TRUE(c.holds(*parsed)) << c.args[0] << " " << c.args[1];
  }
}

TEST(CommandLine, UnknownOptionsAndMissingValuesAreRefused) {
  std::string error;
  // A misspelt option is an error, not something to skip, and the message repeats it as typed.
  EXPECT_FALSE(parseCommandLine({"--levle", "2"}, error).has_value());
  EXPECT_NE(error.find("unknown option --levle"), std::string::npos) << error;
  EXPECT_FALSE(parseCommandLine({"--headless", "--level"}, error).has_value());
  EXPECT_NE(error.find("--level needs a value"), std::string::npos) << error;
}

// The headless run takes the same levels file and data folder as the window.
TEST(CommandLine, TheHeadlessRunTakesTheLevelsFileAndTheDataFolder) {
  std::string error;
  const auto c = parseCommandLine({"--headless", "--levels", "pack.txt", "--level", "3", "--data-dir", "save", "--seed", "7"}, error);
  ASSERT_TRUE(c.has_value()) << error;
  EXPECT_EQ(c->mode, app::ProgramMode::Headless);
  EXPECT_EQ(c->levelsFile, std::filesystem::path("pack.txt"));
  EXPECT_EQ(c->desktop.level, 3);
  EXPECT_EQ(c->desktop.dataDir, std::filesystem::path("save"));
  EXPECT_EQ(c->seed, 7u);

  const auto window = parseCommandLine({"--scene", "1", "--press", "btnA", "--press", "btnB", "--autoplay"}, error);
  ASSERT_TRUE(window.has_value()) << error;
  EXPECT_EQ(window->mode, app::ProgramMode::Window);
  // A repeated --press adds to the list in the order given instead of replacing the earlier name.
  EXPECT_EQ(window->desktop.autoplayPresses, (std::vector<std::string>{"btnA", "btnB"}));
  EXPECT_TRUE(window->desktop.autoplay);
}

// The game server for the window and the headless run alike: a settings file, or none at all.
TEST(CommandLine, TheOnlineSettingsFileOrOfflineForEveryMode) {
  std::string error;
  // The empty list stands for the window, which is the mode when no option names another.
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"--headless"}}) {
    // Takes its arguments by value so that the mode can be put in front: {"--offline"} becomes
    // {"--headless", "--offline"} on the second round. The error string is captured by reference,
    // so each check on it must directly follow the call it belongs to.
    auto with = [&](std::vector<std::string> args) {
      args.insert(args.begin(), mode.begin(), mode.end());
      return parseCommandLine(args, error);
    };
    const auto named = with({"--online", "dev/online.json"});
    ASSERT_TRUE(named.has_value()) << error;
    EXPECT_EQ(named->desktop.online.file, std::filesystem::path("dev/online.json"));
    EXPECT_FALSE(named->desktop.online.offline);

    const auto offline = with({"--offline"});
    ASSERT_TRUE(offline.has_value()) << error;
    EXPECT_TRUE(offline->desktop.online.offline);
    // Offline leaves the file unset, so the two settings can be told apart without looking at a
    // path.
    EXPECT_FALSE(offline->desktop.online.file.has_value());

    EXPECT_FALSE(with({"--online"}).has_value());
    EXPECT_NE(error.find("--online needs a value"), std::string::npos) << error;
    EXPECT_FALSE(with({"--offline", "--online", "online.json"}).has_value());
    EXPECT_NE(error.find("--online and --offline do not go together"), std::string::npos) << error;
  }
}

}  // namespace

// The editor opens in a wide window, and its trial matches keep to a save in memory unless a data
// folder is named.
TEST(CommandLine, TheEditorOpensWideOnASaveInMemory) {
  struct Case {
    std::vector<std::string> args;
    int width, height;
    bool memory;
  };
  // The rows separate the defaults from what overrides them: --size replaces the wide 1280 by 720
  // but keeps the save in memory, while --data-dir keeps the size and turns the memory save off.
  // Asking for scene 2 gives the same result as --editor, and scene 1 gets an upright window and
  // no memory save.
  const Case cases[] = {
      {{"--editor"}, 1280, 720, true},
      {{"--editor", "--levels", "pack.txt", "--size", "800x600"}, 800, 600, true},
      {{"--editor", "--data-dir", "save"}, 1280, 720, false},
      {{"--scene", "2"}, 1280, 720, true},
      {{"--scene", "1"}, 720, 1280, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = parseCommandLine(c.args, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->desktop.width, c.width) << c.args.back();
    EXPECT_EQ(parsed->desktop.height, c.height) << c.args.back();
    EXPECT_EQ(parsed->desktop.memorySettings, c.memory) << c.args.back();
    // A row must start with --editor, which stands for scene 2, or with --scene and its number:
    // for {"--scene", "1"} the expected scene is read from args[1] as 1.
    EXPECT_EQ(parsed->desktop.scene, c.args.front() == "--editor" ? 2 : std::stoi(c.args[1]));
  }
}
