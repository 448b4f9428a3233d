/*
 * Feeds level text to JSLevelFileReader and checks how it is split into lines, which lines become
 * a JSLevel, and what is reported for the rest. Some tests call caricaFile, which gives a level or
 * nothing. Others call leggi, whose result also carries the error text and a pastEnd flag. The
 * last test closes the circle by reading back what JSLevel::toJson wrote.
 */
#include <gtest/gtest.h>

#include "levels/JSLevelFileReader.h"

using levels::JSLevel;
using levels::JSLevelFileReader;

namespace {

// Two line feeds make three pieces; the closing carriage return separates nothing. The first line
// sets every field, the second shuffles the members and omits several, and the third writes its
// whole number as 9.0.
const char* kThree =
    "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20,\"nemici\":\"\","
    "\"extra\":\"\",\"timeToMove\":0,\"powerUP\":\"PK\"}\n"
    "{\"piastrelle\":\"S-V-0,D-V-5,R-1-10,R-1-10\",\"dimensione\":4,\"level\":2,\"extra\":\"A-LOFF\",\"unknown\":[1,2]}\n"
    "{\"level\":3,\"dimensione\":9.0,\"bonusDifficolta\":12.5,\"timeToMove\":4,\"nemici\":\"E-3,B-3\"}\r";

TEST(LevelsText, CountsPiecesAtLineFeedsAndReadsLineN) {
  JSLevelFileReader reader;
  EXPECT_EQ(reader.getNumLivelli(kThree), 3);
  EXPECT_EQ(reader.getNumLivelli(std::string(kThree) + "\n"), 4) << "a final line feed adds an empty piece";
  EXPECT_EQ(reader.getNumLivelli(""), 1);

  const auto one = reader.caricaFile(kThree, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, JSLevel(1, 4, "S-V-0,V-1,V-1,D-V-5", 20, 0.f, "", "", "PK"));

  // Any member order; unknown members ignored; absent ones keep their defaults.
  const auto two = reader.caricaFile(kThree, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->level, 2);
  EXPECT_EQ(two->bonusDifficolta, 0.f);
  EXPECT_EQ(two->timeToMove, 0.f);
  EXPECT_TRUE(two->nemici.empty());
  EXPECT_TRUE(two->isNight()) << "LOFF after other flags still means night";

  // A carriage return stays part of the line and reads as whitespace; 9.0 is a whole number.
  const auto three = reader.caricaFile(kThree, 3);
  ASSERT_TRUE(three);
  EXPECT_EQ(three->dimensione, 9);
  EXPECT_FLOAT_EQ(three->bonusDifficolta, 12.5f);
  EXPECT_EQ(three->nemici, "E-3,B-3");

  EXPECT_FALSE(reader.caricaFile(kThree, 4));
  EXPECT_TRUE(reader.leggi(kThree, 4).pastEnd);
  EXPECT_TRUE(reader.leggi(kThree, 0).pastEnd) << "numbers start at 1";
  EXPECT_TRUE(reader.leggi(std::string(kThree) + "\n", 4).error.find("empty") != std::string::npos);
}

TEST(LevelsText, MalformedLinesAreRefusedWithTheirReason) {
  // Reasons are matched as substrings. Character positions count from 1: in the second row the
  // first comma after the 9 is character 26 and the stray one is 27. The number rows separate two
  // limits: 1e39 and -1e300 fit a double but not a float, so they are out of range, while 1e700
  // fits neither and already fails as JSON.
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"not json", "not valid JSON: the reading stops at character 2 of 8"},
      // Where the fault is, in a line as long as a level's.
      {"{\"level\":1,\"dimensione\":9,,\"piastrelle\":\"S-V-0\"}", "not valid JSON: the reading stops at character 27 of 48"},
      {"[1,2]", "not a JSON object"},
      {"{\"dimensione\":\"16\"}", "\"dimensione\" must be a whole number"},
      {"{\"dimensione\":16.5}", "\"dimensione\" must be a whole number"},
      {"{\"level\":99999999999}", "\"level\" is out of range"},
      // 2^64 - 1 would wrap to -1, and 1e39 is past every float: both would change when written back.
      {"{\"level\":18446744073709551615}", "\"level\" is out of range"},
      {"{\"dimensione\":-9223372036854775808}", "\"dimensione\" is out of range"},
      {"{\"bonusDifficolta\":1e39}", "\"bonusDifficolta\" is out of range"},
      {"{\"timeToMove\":-1e300}", "\"timeToMove\" is out of range"},
      {"{\"timeToMove\":1e700}", "not valid JSON: it holds a number past every floating-point number"},
      {"{\"piastrelle\":5}", "\"piastrelle\" must be a text"},
      {"{\"timeToMove\":\"fast\"}", "\"timeToMove\" must be a number"},
  };
  for (const auto& c : cases) {
    const auto r = JSLevelFileReader().leggi(c.line, 1);
    EXPECT_FALSE(r.level) << c.line;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.line << " -> " << r.error;
    // Searching backwards from position 0 can match only at the very start, so this demands the
    // line number as a prefix.
    EXPECT_EQ(r.error.rfind("line 1: ", 0), 0u) << r.error;
  }
}

TEST(LevelsText, AWrittenRecordReadsBackTheSame) {
  const JSLevel lv(12, 16, "S-V-0,F-DX-V-2,N-0,D-R-1-10", 5, 2.5f, "B-5,Z-10", "LOFF", "PK-PL-PT-PP");
  const std::string line = lv.toJson();
  // Equality after reading back cannot reveal the member order, since the reader accepts any
  // order, so the text itself is checked.
  EXPECT_EQ(line.find("{\"level\":12,\"dimensione\":16,\"piastrelle\""), 0u) << "members in field order: " << line;
  const auto back = JSLevelFileReader().caricaFile(line, 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, lv);
}

}  // namespace
