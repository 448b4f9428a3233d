/*
 * Checks three engine services by their visible results: scripted touches and keys as the world's
 * input reports them frame by frame, texts loaded from below a root directory, and log lines
 * caught by a sink while it is installed. The resource test writes its own files to disk first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/HeadlessRuntime.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;

namespace {

TEST(InputScript, ASwipeIsBeganThenMovesWithTheirDeltasThenEnded) {
  engine::HeadlessRuntime rt;
  const auto after = rt.script().swipe(2, {100.f, 100.f}, {0.f, 10.f}, 3);
  rt.script().holdKey(1, 2, engine::Key::Plus);
  // Frames count from 0: Began on 2, moves on 3 to 5, Ended on 6, so 7 is the first one free.
  EXPECT_EQ(after, 7u);

  std::vector<std::pair<engine::TouchPhase, float>> seen;
  std::vector<bool> pressed;
  for (int f = 0; f < 8; ++f) {
    rt.stepFrame();
    const auto& in = rt.world().input();
    pressed.push_back(in.keyPressed(engine::Key::Plus));
    if (in.touchCount() == 1) seen.emplace_back(in.touch(0).phase, in.touch(0).delta.y);
  }
  using P = engine::TouchPhase;
  EXPECT_EQ(seen, (std::vector<std::pair<P, float>>{{P::Began, 0.f}, {P::Moved, 10.f}, {P::Moved, 10.f}, {P::Moved, 10.f}, {P::Ended, 0.f}}));
  EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, false, false, false, false, false}))
      << "a key counts as pressed on the first frame it is held only";
}

struct ResourcesFixture : ::testing::Test {
  fs::path root;
  void SetUp() override {
    const char* tmp = std::getenv("PASSO_TEST_TMP");
    root = fs::path(tmp ? tmp : "/tmp") / "resources-test";
    // Clears what an earlier run left; the subdirectory keeps this from emptying the temporary
    // directory itself.
    fs::remove_all(root);
    fs::create_directories(root / "levels");
    std::ofstream(root / "levels" / "pack.txt") << "line1\nline2";
    std::ofstream(root / "outside-secret") << "no";
  }
};

TEST_F(ResourcesFixture, TextsLoadByRelativePathAndNothingOutsideTheRoot) {
  // The root is levels, so outside-secret does exist, one directory above it.
  engine::Resources res(root / "levels");
  EXPECT_EQ(res.loadText("pack.txt").value_or(""), "line1\nline2");
  EXPECT_EQ(res.loadText("pack").value_or(""), "line1\nline2") << "the .txt extension may be left out";
  EXPECT_FALSE(res.loadText("missing").has_value());
  // Joining an absolute path to the root would replace the root, and the last path climbs out only
  // after entering a subdirectory.
  for (const char* hostile : {"../outside-secret", "/etc/passwd", "", "sub/../../outside-secret"})
    EXPECT_FALSE(res.loadText(hostile).has_value()) << hostile;
  EXPECT_EQ(res.loadBytes("pack.txt")->size(), 11u);
}

TEST(Log, SilentUnlessVerboseOrASinkIsInstalled) {
  std::vector<std::string> lines;
  engine::log::warning("nobody hears this");
  {
    // Installed until the inner block closes; the text is copied because lines outlives the call.
    engine::log::ScopedSink capture([&](engine::log::Level level, std::string_view text) {
      lines.push_back(std::string(engine::log::levelName(level)) + ": " + std::string(text));
    });
    engine::log::info("carico livello 3");
  }
  engine::log::warning("nor this, the capture is over");
  EXPECT_EQ(lines, (std::vector<std::string>{"info: carico livello 3"}));
}

}  // namespace
