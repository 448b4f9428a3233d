/*
 * Pins down the text form of progress, a star count and a "-" for each level, and the
 * level-by-level merge of two such lists. Reading drops zeros at the end, so several texts can
 * stand for one value, and writing gives the shortest of them, with "0-" for no progress at all.
 * The merge cases build on that by printing their inputs with the writer.
 */
#include <gtest/gtest.h>

#include "server/Progress.h"

namespace {

using server::mergeProgress;
using server::Progress;
using server::readProgress;
using server::writeProgress;

TEST(ServerProgress, ReadsWhatTheGameWritesAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<Progress> read;
  };
  const Case cases[] = {
      {"0-", Progress{}},
      {"3-", Progress{3}},
      {"3-1-2-", Progress{3, 1, 2}},
      {"3-0-", Progress{3}},          // a level of no stars at the end is not completed
      {"0-2-", Progress{0, 2}},       // one inside is kept as it is
      {"0-0-", Progress{}},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"3", std::nullopt},
      {"3-1", std::nullopt},          // the final "-" is part of the string
      {"4-", std::nullopt},           // no level has four stars
      {"03-", std::nullopt},
      {"10-", std::nullopt},
      {" 3-", std::nullopt},
      {"3--", std::nullopt},
      {"-3-", std::nullopt},
      {"3-x-", std::nullopt},
      {"+3-", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readProgress(c.text), c.read) << '"' << c.text << '"';
}

TEST(ServerProgress, WritesTheStringItReads) {
  // Only texts already in their shortest form come back unchanged: "3-0-" would return as "3-".
  // Each must also be readable, as the result is dereferenced unchecked.
  for (const char* text : {"0-", "3-", "3-1-2-", "0-2-", "1-1-1-1-1-1-1-1-1-1-1-"})
    EXPECT_EQ(writeProgress(*readProgress(text)), text);
  EXPECT_EQ(writeProgress({}), "0-");
}

TEST(ServerProgress, BoundsTheNumberOfLevels) {
  std::string most;
  // Levels of one star are used because zeros at the end would be dropped and the size below would
  // not reach the limit.
  for (std::size_t i = 0; i < server::kMostLevels; ++i) most += "1-";
  ASSERT_TRUE(readProgress(most));
  EXPECT_EQ(readProgress(most)->size(), server::kMostLevels);
  // One level too many refuses the whole text; it is not cut down to the limit.
  EXPECT_FALSE(readProgress(most + "1-"));
}

TEST(ServerProgress, MergeKeepsTheBetterStarsOfEveryLevel) {
  struct Case {
    Progress a, b, merged;
  };
  // A level missing from the shorter list counts as no stars: {1, 3, 2} with {3, 1} gives 3, 3 and
  // then 2. Unequal pairs appear in both orders where the result must not depend on which side
  // comes first.
  const Case cases[] = {
      {{}, {}, {}},
      {{}, {3, 1}, {3, 1}},
      {{3, 1}, {}, {3, 1}},
      {{1, 3, 2}, {3, 1}, {3, 3, 2}},
      {{3, 1}, {1, 3, 2}, {3, 3, 2}},
      {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
      {{0, 2}, {1}, {1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mergeProgress(c.a, c.b), c.merged) << writeProgress(c.a) << " + " << writeProgress(c.b);
    // Neither side loses a star.
    const Progress m = mergeProgress(c.a, c.b);
    for (std::size_t i = 0; i < c.a.size(); ++i) EXPECT_GE(m[i], c.a[i]);
    for (std::size_t i = 0; i < c.b.size(); ++i) EXPECT_GE(m[i], c.b[i]);
  }
}

}  // namespace
