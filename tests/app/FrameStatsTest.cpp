// The frame statistics describe the steady frames: the first one, which builds the shaders and
// uploads what is drawn, is the time to the first frame on screen and stays out of the percentiles;
// frames that drew different numbers of figures are also summed up apart.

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
  // The count takes in the first frame, though the medians and percentiles below are worked out
  // from the other four.
  EXPECT_NE(s.find("frames 5;"), std::string::npos) << s;
  EXPECT_NE(s.find("logic median 1.00 ms, p99 1.00 ms"), std::string::npos) << s;
  // The p99 is interpolated between neighbouring sorted values: for 10, 10, 10, 12 it sits at 0.99
  // * 3 = 2.97, so 10 + 0.97 * 2 = 11.94.
  EXPECT_NE(s.find("rendering median 10.00 ms, p99 11.94 ms"), std::string::npos) << s;
  EXPECT_NE(s.find("whole frame median 11.00 ms, p99 12.94 ms"), std::string::npos) << s;
  // This is firstFrameMs, not the 490 ms that opens frameMs.
  EXPECT_NE(s.find("first frame on screen after 520.00 ms"), std::string::npos) << s;

  // With a single frame there are no steady ones left to describe, so that frame's own time is
  // reported.
  app::FrameStats one;
  one.renderMs = one.logicMs = one.frameMs = {7.0};
  EXPECT_NE(one.summary().find("rendering median 7.00 ms, p99 7.00 ms"), std::string::npos)
      << "a run of one frame still says what it was";
}

TEST(FrameStats, FramesThatDrewDifferentNumbersOfFiguresAreAlsoSummedUpApart) {
  app::FrameStats stats;
  // Each call grows all four lists together, so one index stands for the same frame in each of
  // them.
  auto add = [&stats](int figures, double renderMs, int frames) {
    for (int i = 0; i < frames; ++i) {
      stats.figures.push_back(figures);
      stats.renderMs.push_back(renderMs);
      stats.logicMs.push_back(0.1);
      stats.frameMs.push_back(renderMs + 0.1);
    }
  };
  add(99, 300.0, 1);  // the first frame
  add(12, 4.0, 59);
  add(12, 5.0, 1);
  add(26, 6.0, 40);
  add(24, 9.0, 1);  // under a fiftieth of the frames
  const std::string s = stats.summary();
  const auto line = s.find('\n');
  ASSERT_NE(line, std::string::npos) << s;
  const std::string groups = s.substr(line + 1);
  // In the group of 12 the p99 sits at 0.99 * 59 = 58.41 of the sorted times, between the last 4.0
  // and the 5.0, which gives 4.41. The frame of 99 figures is in no group, being the first, and
  // the lone frame of 24 is only counted among the others.
  EXPECT_EQ(groups,
            "rendering by figures drawn: 12 in 60 frames, median 4.00 ms, p99 4.41 ms; 26 in 40 frames, median 6.00 ms, "
            "p99 6.00 ms; 1 other numbers in 1 frames");
  EXPECT_EQ(s.find("rendering median"), s.rfind("rendering median"))
      << "tools/frame-stats.sh reads the one line that says it";
  EXPECT_NE(s.substr(0, line).find("frames 102;"), std::string::npos) << s;

  app::FrameStats same;
  same.figures = {3, 5, 5, 5};
  same.renderMs = same.logicMs = same.frameMs = {9.0, 1.0, 2.0, 3.0};
  EXPECT_EQ(same.summary().find('\n'), std::string::npos)
      << "one number of figures after the first frame has nothing to tell apart";
}

TEST(FrameStats, TheReferenceFrameIsAskedForByItsOption) {
  std::string error;
  const auto with = app::parseCommandLine({"--scene", "1", "--reference-frame", "--frame-stats"}, error);
  ASSERT_TRUE(with) << error;
  EXPECT_TRUE(with->desktop.referenceFrame);
  EXPECT_TRUE(with->desktop.frameStats);
  // Asking for the statistics alone must not switch the reference frame on.
  const auto without = app::parseCommandLine({"--scene", "1", "--frame-stats"}, error);
  ASSERT_TRUE(without) << error;
  EXPECT_FALSE(without->desktop.referenceFrame);
}

}  // namespace
