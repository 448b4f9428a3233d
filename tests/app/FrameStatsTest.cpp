// The frame statistics describe the steady frames: the first one, which builds the shaders and
// uploads what is drawn, is the time to the first frame on screen and stays out of the percentiles.

#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "app/DesktopGame.h"

namespace {

TEST(FrameStats, TheFirstFrameStaysOutOfTheMediansAndPercentiles) {
  app::FrameStats stats;
  stats.logicMs = {90.0, 1.0, 1.0, 1.0, 1.0};
  stats.renderMs = {400.0, 10.0, 10.0, 10.0, 12.0};
  stats.frameMs = {490.0, 11.0, 11.0, 11.0, 13.0};
  stats.firstFrameMs = 520.0;
  const std::string s = stats.summary();
  EXPECT_NE(s.find("frames 5;"), std::string::npos) << s;
  EXPECT_NE(s.find("logic median 1.00 ms, p99 1.00 ms"), std::string::npos) << s;
  EXPECT_NE(s.find("rendering median 10.00 ms, p99 11.94 ms"), std::string::npos) << s;
  EXPECT_NE(s.find("whole frame median 11.00 ms, p99 12.94 ms"), std::string::npos) << s;
  EXPECT_NE(s.find("first frame on screen after 520.00 ms"), std::string::npos) << s;

  app::FrameStats one;
  one.renderMs = one.logicMs = one.frameMs = {7.0};
  EXPECT_NE(one.summary().find("rendering median 7.00 ms, p99 7.00 ms"), std::string::npos)
      << "a run of one frame still says what it was";
}

TEST(FrameStats, TheReferenceFrameIsAskedForByItsOption) {
  std::string error;
  const auto with = app::parseCommandLine({"--scene", "1", "--reference-frame", "--frame-stats"}, error);
  ASSERT_TRUE(with) << error;
  EXPECT_TRUE(with->desktop.referenceFrame);
  EXPECT_TRUE(with->desktop.frameStats);
  const auto without = app::parseCommandLine({"--scene", "1", "--frame-stats"}, error);
  ASSERT_TRUE(without) << error;
  EXPECT_FALSE(without->desktop.referenceFrame);
}

}  // namespace
