#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "progress/DataOra.h"

using engine::Clock;
using progress::dataOra::formatta;
using progress::dataOra::leggi;
using namespace std::chrono;

namespace {

// Zones as POSIX rules, so the tests need no time zone database: the rules of Rome, New York and
// India today.
constexpr const char* kRome = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kIndia = "IST-5:30";
constexpr const char* kUtc = "UTC0";

Clock::TimePoint utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return time_point_cast<Clock::TimePoint::duration>(sys_days{year{y} / month{mo} / day{d}} + hours{h} +
                                                     minutes{mi} + seconds{s});
}

std::string show(std::optional<Clock::TimePoint> t) {
  if (!t) return "nothing";
  return std::to_string(duration_cast<seconds>(t->time_since_epoch()).count()) + " s";
}

// Each test runs in the zones it sets and gives the process its own zone back.
class DateTime : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(DateTime, TheLocalTimeIsWrittenWithItsOffsetAndReadsBack) {
  struct Case {
    const char* zone;
    Clock::TimePoint moment;
    const char* text;
  } cases[] = {
      {kRome, utc(2026, 12, 22, 18, 20), "2026-12-22 19:20:00 +0100"},
      // Around midnight and the turn of the year.
      {kRome, utc(2026, 12, 31, 22, 59, 59), "2026-12-31 23:59:59 +0100"},
      {kRome, utc(2026, 12, 31, 23), "2027-01-01 00:00:00 +0100"},
      {kRome, utc(2026, 7, 1, 22), "2026-07-02 00:00:00 +0200"},
      // Summer time begins: 02:00 becomes 03:00.
      {kRome, utc(2026, 3, 29, 0, 59, 59), "2026-03-29 01:59:59 +0100"},
      {kRome, utc(2026, 3, 29, 1), "2026-03-29 03:00:00 +0200"},
      // Summer time ends: 02:30 happens twice and the offset tells them apart.
      {kRome, utc(2026, 10, 25, 0, 30), "2026-10-25 02:30:00 +0200"},
      {kRome, utc(2026, 10, 25, 1, 30), "2026-10-25 02:30:00 +0100"},
      {kNewYork, utc(2026, 11, 1, 5, 30), "2026-11-01 01:30:00 -0400"},
      {kNewYork, utc(2026, 11, 1, 6, 30), "2026-11-01 01:30:00 -0500"},
      {kNewYork, Clock::TimePoint{}, "1969-12-31 19:00:00 -0500"},
      // Half an hour of offset, a leap day.
      {kIndia, utc(2028, 2, 29, 18, 29, 59), "2028-02-29 23:59:59 +0530"},
      {kIndia, utc(2028, 2, 29, 18, 30), "2028-03-01 00:00:00 +0530"},
      // The ends of the range.
      {kUtc, utc(1900, 1, 1), "1900-01-01 00:00:00 +0000"},
      {kUtc, utc(2200, 12, 31, 23, 59, 59), "2200-12-31 23:59:59 +0000"},
      // Where the local date leaves the range, the moment is written in UTC.
      {kNewYork, utc(1900, 1, 1, 2), "1900-01-01 02:00:00 +0000"},
      {kRome, utc(2200, 12, 31, 23, 30), "2200-12-31 23:30:00 +0000"},
      {kRome, utc(2200, 12, 31, 22, 30), "2200-12-31 23:30:00 +0100"},
  };
  for (const auto& c : cases) {
    zone(c.zone);
    EXPECT_EQ(formatta(c.moment), c.text) << c.zone;
    EXPECT_EQ(show(leggi(c.text)), show(c.moment)) << c.zone << " " << c.text;
  }
}

TEST_F(DateTime, EveryMomentReadsBackToTheSecondThroughBothChangesOfTheClock) {
  for (const char* tz : {kRome, kNewYork, kIndia}) {
    zone(tz);
    for (const Clock::TimePoint from : {utc(2026, 3, 7, 12), utc(2026, 3, 28), utc(2026, 10, 24), utc(2026, 10, 31, 12)}) {
      // Two days in steps that are not whole seconds, so that the hours of the changes are crossed
      // at many different offsets within a minute.
      for (auto t = from; t < from + hours{48}; t += milliseconds{61'237}) {
        const auto back = leggi(formatta(t));
        ASSERT_EQ(show(back), show(floor<seconds>(t))) << tz << " " << formatta(t);
      }
    }
  }
}

TEST_F(DateTime, AStoredMomentStillReadsRightAfterTheZoneChanges) {
  zone(kRome);
  const auto moment = utc(2026, 10, 25, 0, 30);
  const std::string text = formatta(moment);
  zone(kNewYork);
  EXPECT_EQ(show(leggi(text)), show(moment));
  EXPECT_EQ(formatta(moment), "2026-10-24 20:30:00 -0400");
}

TEST_F(DateTime, ATextWithoutOffsetIsReadAsLocalTime) {
  zone(kRome);
  EXPECT_EQ(show(leggi("2026-12-22 19:20:00")), show(utc(2026, 12, 22, 18, 20)));
  EXPECT_EQ(show(leggi("2026-07-01 12:00:00")), show(utc(2026, 7, 1, 10)));
  zone(kNewYork);
  EXPECT_EQ(show(leggi("2026-12-22 19:20:00")), show(utc(2026, 12, 23, 0, 20)));

  // The repeated hour and the skipped hour name no single moment: the C library picks one of the
  // two candidates an hour apart.
  zone(kRome);
  const auto repeated = leggi("2026-10-25 02:30:00");
  ASSERT_TRUE(repeated.has_value());
  EXPECT_TRUE(*repeated == utc(2026, 10, 25, 0, 30) || *repeated == utc(2026, 10, 25, 1, 30)) << show(repeated);
  const auto skipped = leggi("2026-03-29 02:30:00");
  ASSERT_TRUE(skipped.has_value());
  EXPECT_TRUE(*skipped == utc(2026, 3, 29, 0, 30) || *skipped == utc(2026, 3, 29, 1, 30)) << show(skipped);
}

TEST_F(DateTime, AnythingElseCannotBeRead) {
  zone(kRome);
  for (const char* text : {
           "",
           "garbage",
           "12/22/2026 7:20:00 PM",        // another device's culture
           "2026-12-22T19:20:00",          // another layout
           "2026-12-22 19:20",             // no seconds
           "2026-12-22 19:20:00+0100",     // no space before the offset
           "2026-12-22 19:20:00 +01:00",   // a colon in the offset
           "2026-12-22 19:20:00 0100",     // no sign
           " 2026-12-22 19:20:00",         // spaces around
           "2026-12-22 19:20:00 ",
           "2026-13-01 00:00:00 +0100",    // no such month
           "2026-02-29 00:00:00 +0100",    // not a leap year
           "2026-04-31 00:00:00 +0100",
           "2026-00-10 00:00:00 +0100",
           "2026-12-00 00:00:00 +0100",
           "2026-12-22 24:00:00 +0100",    // no such time
           "2026-12-22 19:60:00 +0100",
           "2026-12-31 23:59:60 +0000",    // leap seconds are not written
           "2026-12-22 19:20:00 +2400",    // no such offset
           "2026-12-22 19:20:00 +0160",
           "1899-12-31 23:59:59 +0000",    // outside the years read
           "2201-01-01 00:00:00 +0000",
           "1900-01-01 00:00:00 +2359",    // in the years as written, a moment before them in UTC
           "2200-12-31 23:59:59 -0001",    // and one after them
           "2026-1a-22 19:20:00 +0100",
           "2026-12-22 19:20:-1 +0100",
       }) {
    EXPECT_EQ(show(leggi(text)), "nothing") << '"' << text << '"';
  }
}

}  // namespace
