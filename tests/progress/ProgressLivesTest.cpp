/*
 * Checks how a stock of up to five lives drains and refills with waiting time. A test writes a
 * stock and the moment the wait began into an in-memory store, then builds a ContatoreVite over
 * that store and a hand-driven clock. From there it advances the clock and lets the counter catch
 * up through getUpViteDisponibili, spend a life at the start of a match or give it back after a
 * win. Results are read both from the counter and from the store, so a change that stays in memory
 * without being saved fails too. The last test covers only the countdown text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "progress/ContatoreVite.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

using engine::Clock;
using progress::ContatoreVite;
using progress::StatoSalvato;
using namespace std::chrono_literals;

namespace {

// Compares moments by whole seconds, dropping fractions, and gives gtest readable text on failure.
// An absent moment becomes "nothing", so it can be compared like any other.
std::string show(std::optional<Clock::TimePoint> t) {
  if (!t) return "nothing";
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t->time_since_epoch()).count()) + " s";
}

// Store and clock belong to the fixture, so a counter built in a test works on the same data that
// the helpers write and read. Time moves only when a test advances the clock, which makes the
// boundaries exact to the second.
class Lives : public testing::Test {
 protected:
  // 2026-12-22 18:20:00 UTC.
  Lives() : clock(Clock::TimePoint{} + std::chrono::seconds(1'797'963'600)) {}

  // Takes the moment as a distance back from the current clock, so call it before advancing. With
  // nullopt the moment is not written, and one already in the store would remain.
  void given(int stock, std::optional<progress::Durata> momentAgo) {
    StatoSalvato stato(store);
    stato.setVite(stock);
    if (momentAgo) stato.setTimeUltimaVitaUsata(clock.now() - *momentAgo);
  }
  // The default of -1 tells a stock that was never written from a stored 0.
  int storedStock() const { return store.getInt("nVite", -1); }
  std::optional<Clock::TimePoint> storedMoment() { return StatoSalvato(store).timeUltimaVitaUsata(); }
  ContatoreVite counter() { return ContatoreVite(store, clock, period); }

  engine::MemorySettings store;
  engine::ManualClock clock;
  // The figures in these tests assume this is 15 minutes; another value in StaticValue means
  // reworking them.
  const float period = progress::StaticValue{}.minutiToGetNuovaVita;
};

TEST_F(Lives, AMatchFromAFullStockStartsTheWaitAndAWinGivesTheLifeBack) {
  given(5, 3h);  // a moment left from long ago means nothing while the stock is full
  ContatoreVite vite = counter();
  EXPECT_EQ(vite.getUpViteDisponibili(), 5);
  EXPECT_EQ(show(storedMoment()), show(clock.now() - 3h));

  vite.setUsaVitaInPartita();
  EXPECT_EQ(vite.nViteDisponibili, 4);
  EXPECT_EQ(storedStock(), 4);
  EXPECT_EQ(show(storedMoment()), show(clock.now()));
  const auto matchStart = clock.now();

  // Five minutes is less than a period, so the fifth life can only be the one given back.
  clock.advance(5min);
  vite.restituisciVitaPartitaVinta();
  EXPECT_EQ(vite.nViteDisponibili, 5);
  EXPECT_EQ(storedStock(), 5);
  EXPECT_EQ(show(storedMoment()), show(matchStart)) << "giving the life back leaves the moment alone";
}

TEST_F(Lives, EveryWholePeriodWaitedEarnsALifeUpToFive) {
  // Only whole periods count: 14:50 earns nothing, 15:00 earns one life and 29:59 still only one.
  // The moment moves to now only when a life is earned; otherwise the running wait must stay as it
  // was.
  struct Case {
    int stock;
    progress::Durata ago;
    int after;
    bool movedToNow;
  } cases[] = {
      {3, 40min, 5, true},  // 3 + 2
      {1, 40min, 3, true},
      {2, 14min + 50s, 2, false},
      {0, 15min, 1, true},
      {0, 75min, 5, true},
      {4, 29min + 59s, 5, true},
      {0, 10 * 24h, 5, true},
      {2, 0min, 2, false},
      {5, 300min, 5, false},  // a full stock does not look at the moment
  };
  for (const auto& c : cases) {
    store.deleteAll();
    given(c.stock, c.ago);
    ContatoreVite vite = counter();
    const std::string where = std::to_string(c.stock) + " lives, " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(c.ago).count()) + " s ago";
    EXPECT_EQ(vite.getUpViteDisponibili(), c.after) << where;
    EXPECT_EQ(vite.nViteDisponibili, c.after) << where;
    EXPECT_EQ(vite.viteAlCompleto(), c.after == 5) << where;
    EXPECT_EQ(storedStock(), c.after) << where;
    EXPECT_EQ(show(storedMoment()), show(c.movedToNow ? clock.now() : clock.now() - c.ago)) << where;
  }
}

TEST_F(Lives, ThePartOfAPeriodAlreadyWaitedIsNotCarriedOver) {
  // 40 minutes hold two whole periods of 15, so 1 life becomes 3. The stored moment then moves to
  // now, which is why the countdown starts at 15:00 and not at 05:00.
  given(1, 40min);
  ContatoreVite vite = counter();
  ASSERT_EQ(vite.getUpViteDisponibili(), 3);
  EXPECT_EQ(vite.testoCountdown().testo, "15:00");

  clock.advance(14min + 59s);  // the 10 minutes beyond the two periods do not count
  EXPECT_EQ(vite.getUpViteDisponibili(), 3);
  EXPECT_EQ(vite.testoCountdown().testo, "00:01");
  clock.advance(1s);
  EXPECT_EQ(vite.getUpViteDisponibili(), 4);
}

TEST_F(Lives, TheCountdownRunsOutAndTheLifeComes) {
  given(2, 14min + 50s);
  ContatoreVite vite = counter();
  ASSERT_EQ(vite.getUpViteDisponibili(), 2);
  auto countdown = vite.testoCountdown();
  EXPECT_EQ(countdown.testo, "00:10");
  EXPECT_FALSE(countdown.scaduto);

  // The two boundaries differ: at exactly 15 minutes the life is already earned, while scaduto is
  // still false until the clock goes past.
  clock.advance(10s);
  countdown = vite.testoCountdown();
  EXPECT_EQ(countdown.testo, "00:00");
  EXPECT_FALSE(countdown.scaduto) << "exactly on time is not past it";
  EXPECT_EQ(vite.getUpViteDisponibili(), 3);
  EXPECT_EQ(vite.testoCountdown().testo, "15:00");
  EXPECT_EQ(show(storedMoment()), show(clock.now()));
}

TEST_F(Lives, TheStartSceneAddsTheLifeOnTheFrameTheCountdownIsPast) {
  given(2, 14min + 50s);
  ContatoreVite vite = counter();
  vite.getUpViteDisponibili();
  const auto frame = std::chrono::duration_cast<progress::Durata>(std::chrono::duration<double>(1.0 / 30));
  const auto due = clock.now() + 10s;
  int checks = 0;
  // The extra second bounds the loop, so a life that never arrives fails the checks below instead
  // of hanging the test.
  while (vite.nViteDisponibili == 2 && clock.now() < due + 1s) {
    clock.advance(frame);
    const auto countdown = vite.testoCountdown();
    if (countdown.scaduto) {
      ++checks;
      vite.getUpViteDisponibili();
    }
  }
  EXPECT_EQ(vite.nViteDisponibili, 3);
  EXPECT_EQ(checks, 1) << "one late frame is enough";
  EXPECT_GT(clock.now(), due);
  EXPECT_LE(clock.now(), due + frame);
  EXPECT_FALSE(vite.testoCountdown().scaduto);
  // The life arrives a fraction of a second after a whole second, but the moment is stored without
  // that fraction. Slightly less than 15 minutes therefore remains, and the text cuts it to 14:59.
  EXPECT_EQ(vite.testoCountdown().testo, "14:59") << "counted from the stored second";
}

TEST_F(Lives, AMatchWithNoLivesLeavesTheStockAtZero) {
  given(0, 5min);
  ContatoreVite vite = counter();
  ASSERT_EQ(vite.getUpViteDisponibili(), 0);
  vite.setUsaVitaInPartita();
  EXPECT_EQ(vite.nViteDisponibili, 0);
  EXPECT_EQ(storedStock(), 0);
  EXPECT_EQ(show(storedMoment()), show(clock.now() - 5min)) << "the running wait is left alone";
}

TEST_F(Lives, AMatchBelowAFullStockKeepsTheRunningWait) {
  given(4, 10min);
  ContatoreVite vite = counter();
  ASSERT_EQ(vite.getUpViteDisponibili(), 4);
  vite.setUsaVitaInPartita();
  EXPECT_EQ(storedStock(), 3);
  EXPECT_EQ(show(storedMoment()), show(clock.now() - 10min));

  // The match lasts 6 minutes: the life earned meanwhile and the one given back both count.
  clock.advance(6min);
  // The wait has now run 10 + 6 = 16 minutes, which earns one life: 3 + 1 earned + 1 given back =
  // 5.
  vite.restituisciVitaPartitaVinta();
  EXPECT_EQ(vite.nViteDisponibili, 5);
  EXPECT_EQ(storedStock(), 5);
}

TEST_F(Lives, AWinNeverRaisesTheStockAboveFive) {
  given(5, std::nullopt);
  ContatoreVite vite = counter();
  vite.getUpViteDisponibili();
  // Leaves 4 lives and starts the wait now. The 16 minutes that follow refill the stock to 5, so
  // the returned life would make 6 without the cap.
  vite.setUsaVitaInPartita();
  clock.advance(16min);  // the life comes back by waiting before the match is won
  vite.restituisciVitaPartitaVinta();
  EXPECT_EQ(vite.nViteDisponibili, 5);
  EXPECT_EQ(storedStock(), 5);
}

// A device clock set back leaves the stored moment in the future.
TEST_F(Lives, AMomentInTheFutureEarnsItsLivesOnceAndThenTheWaitStartsNow) {
  StatoSalvato(store).setVite(1);
  // 40 minutes ahead is worth two periods, so 1 + 2 = 3. Unless the moment were then brought back
  // to now, each further check would earn the same two lives again.
  StatoSalvato(store).setTimeUltimaVitaUsata(clock.now() + 40min);
  ContatoreVite vite = counter();
  EXPECT_EQ(vite.getUpViteDisponibili(), 3) << "its distance counts like a past one";
  EXPECT_EQ(show(storedMoment()), show(clock.now()));
  EXPECT_EQ(vite.getUpViteDisponibili(), 3) << "a second check earns nothing more";
  clock.advance(14min);
  EXPECT_EQ(vite.getUpViteDisponibili(), 3);
  clock.advance(1min);
  EXPECT_EQ(vite.getUpViteDisponibili(), 4);
}

TEST_F(Lives, AMomentLessThanAPeriodAheadIsWaitedFor) {
  StatoSalvato(store).setVite(1);
  // Ten minutes ahead is less than a period, so nothing is earned and the moment stays. The
  // countdown runs to that moment plus a period: 10 + 15 = 25 minutes.
  StatoSalvato(store).setTimeUltimaVitaUsata(clock.now() + 10min);
  ContatoreVite vite = counter();
  EXPECT_EQ(vite.getUpViteDisponibili(), 1);
  EXPECT_EQ(vite.testoCountdown().testo, "25:00");
  clock.advance(24min + 59s);
  EXPECT_EQ(vite.getUpViteDisponibili(), 1);
  clock.advance(1s);
  EXPECT_EQ(vite.getUpViteDisponibili(), 2);
}

TEST_F(Lives, AnAbsentOrUnreadableMomentStartsTheWaitNow) {
  for (const char* text : {static_cast<const char*>(nullptr), "garbage", "12/22/2026 7:20:00 PM"}) {
    const std::string what = text ? text : "absent";
    store.deleteAll();
    StatoSalvato(store).setVite(2);
    if (text) store.setString("timeUltimaVitaUsata", text);
    int warnings = 0;
    // The sink lives for one round of the loop, so each text is counted separately. An absent
    // moment is normal and logs nothing, while an unreadable one logs a single warning.
    engine::log::ScopedSink sink([&](engine::log::Level level, std::string_view) {
      if (level == engine::log::Level::Warning) ++warnings;
    });
    ContatoreVite vite = counter();
    EXPECT_EQ(vite.getUpViteDisponibili(), 2) << what;
    EXPECT_EQ(warnings, text ? 1 : 0) << what;
    EXPECT_EQ(show(storedMoment()), show(clock.now())) << what;
    clock.advance(15min);
    EXPECT_EQ(vite.getUpViteDisponibili(), 3) << what << ": the stock refills from that moment";
  }
}

TEST_F(Lives, ThePeriodComesFromTheGivenMinutes) {
  given(0, 3min);
  // With a period of one minute, three minutes earn three lives.
  EXPECT_EQ(ContatoreVite(store, clock, 1.f).getUpViteDisponibili(), 3);

  engine::log::ScopedSink quiet([](engine::log::Level, std::string_view) {});
  // Zero, negative, NaN and infinite minutes cannot serve as a period. Starting at 14:59 and
  // adding one second tests both sides of the 15-minute fallback.
  for (float bad : {0.f, -5.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    store.deleteAll();
    given(0, 14min + 59s);
    ContatoreVite vite(store, clock, bad);
    EXPECT_EQ(vite.getUpViteDisponibili(), 0) << bad << " falls back to 15 minutes";
    clock.advance(1s);
    EXPECT_EQ(vite.getUpViteDisponibili(), 1) << bad << " falls back to 15 minutes";
  }
}

// The sign is dropped and fractions are cut towards zero, so 400 ms past due reads 00:00. Hours
// appear without a leading zero and are not wrapped at 24: 24 + 2 hours give 26.
TEST(LivesCountdown, TheTextShowsHoursOnlyWhenThereAreAny) {
  using std::chrono::milliseconds;
  struct Case {
    Clock::TimePoint::duration remaining;
    const char* text;
  } cases[] = {
      {7min + 45s, "07:45"},
      {1h + 7min + 45s, "1:07:45"},
      {0s, "00:00"},
      {59min + 59s + milliseconds(999), "59:59"},  // cut, not rounded
      {60min, "1:00:00"},
      {24h + 2h + 3min + 4s, "26:03:04"},          // days count as hours
      {100h, "100:00:00"},
      {-(7min + 45s), "07:45"},                    // past due shows how long ago
      {-milliseconds(400), "00:00"},
      {-(1h + 2s), "1:00:02"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress::testoDurata(c.remaining), c.text) << c.text;
}

}  // namespace
