/*
 * Checks how the player's stored state behaves over a key-value settings store: the first-run
 * grant, the defaults of absent keys, the key names and the stored moment of the last life. Each
 * test builds its own store, lets concediPrimoAvvio or a StatoSalvato work on it, then inspects
 * the raw keys or reads back through StatoSalvato. The grant's order of writes, and whether a
 * second call writes at all, cannot be told from final values, so those tests put a recorder in
 * front of the memory store.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "progress/StatoSalvato.h"

using progress::StatoSalvato;

namespace {

// A store that remembers every write in order, over a store in memory.
class RecordingSettings final : public engine::SettingsStore {
 public:
  bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
  int getInt(std::string_view key, int defaultValue) const override { return inner_.getInt(key, defaultValue); }
  std::string getString(std::string_view key, std::string_view defaultValue) const override {
    return inner_.getString(key, defaultValue);
  }
  void setInt(std::string_view key, int value) override {
    // Integers are recorded as bare digits and strings in quotes, so setInt of 5 gives 5 while
    // setString of 5 gives "5". A value that changes its stored type therefore fails the
    // comparison even when its text is the same.
    writes.emplace_back(std::string(key), std::to_string(value));
    inner_.setInt(key, value);
  }
  void setString(std::string_view key, std::string_view value) override {
    writes.emplace_back(std::string(key), "\"" + std::string(value) + "\"");
    inner_.setString(key, value);
  }
  // Deletions go straight through and leave no trace in writes, so an empty writes list proves
  // that nothing was set, not that nothing was removed.
  void deleteKey(std::string_view key) override { inner_.deleteKey(key); }
  void deleteAll() override { inner_.deleteAll(); }
  std::vector<std::string> keys() const override { return inner_.keys(); }

  std::vector<std::pair<std::string, std::string>> writes;

 private:
  engine::MemorySettings inner_;
};

using Writes = std::vector<std::pair<std::string, std::string>>;

TEST(StoredState, TheFirstRunGrantsLivesAndPowerUpsInItsFixedOrder) {
  RecordingSettings store;
  EXPECT_TRUE(progress::concediPrimoAvvio(store));
  // The whole vector is compared, so an extra, missing or reordered write fails. Note that
  // powFreeze comes after the primoAvvio mark, not next to the other power-ups.
  const Writes expected = {{"nVite", "5"},   {"powTimer", "2"},   {"powKillEnemy", "1"}, {"powLuci", "1"},
                           {"powPeso", "1"}, {"primoAvvio", "1"}, {"powFreeze", "2"}};
  EXPECT_EQ(store.writes, expected);

  // What the player then has, read the way the game reads it.
  const StatoSalvato stato(store);
  EXPECT_TRUE(stato.primoAvvioFatto());
  EXPECT_EQ(stato.vite(), 5);
  EXPECT_EQ(stato.powerUp("powTimer"), 2);
  EXPECT_EQ(stato.powerUp("powKillEnemy"), 1);
  EXPECT_EQ(stato.powerUp("powFreeze"), 2);
  EXPECT_EQ(stato.powerUp("powLuci"), 1);
  EXPECT_EQ(stato.powerUp("powPeso"), 1);
  EXPECT_EQ(stato.coins(), 0);
  // The grant writes neither coins nor progress, so these last two values are the defaults for
  // absent keys.
  EXPECT_EQ(stato.statusLVL(), "0-");
}

TEST(StoredState, TheGrantIsNeverRepeatedEvenWhenEverythingWasSpent) {
  RecordingSettings store;
  ASSERT_TRUE(progress::concediPrimoAvvio(store));
  StatoSalvato stato(store);
  stato.setVite(0);
  for (const char* name : {"powTimer", "powKillEnemy", "powFreeze", "powLuci", "powPeso"}) stato.setPowerUp(name, 0);
  // The setters above went through the same recorder. Without this clear, their six writes would
  // hide whether the second grant call wrote anything.
  store.writes.clear();

  EXPECT_FALSE(progress::concediPrimoAvvio(store));
  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(stato.vite(), 0);
  EXPECT_EQ(stato.powerUp("powTimer"), 0);
}

TEST(StoredState, OnlyAFirstRunMarkOfZeroOrNoneGrants) {
  struct Case {
    const char* what;
    bool stored;
    int mark;
    bool grants;
  } cases[] = {
      {"absent", false, 0, true},
      {"stored as 0", true, 0, true},
      {"1", true, 1, false},
      {"another value", true, 7, false},
  };
  for (const auto& c : cases) {
    engine::MemorySettings store;
    // The first two rows both hand over a mark of 0 and differ in whether the key exists; both
    // must count as a first run.
    if (c.stored) store.setInt("primoAvvio", c.mark);
    EXPECT_EQ(progress::concediPrimoAvvio(store), c.grants) << c.what;
    // The default of -1 cannot be confused with a stock of 0: a refused grant must leave nVite
    // absent, not write a zero.
    EXPECT_EQ(store.getInt("nVite", -1), c.grants ? 5 : -1) << c.what;
  }
}

TEST(StoredState, AbsentKeysReadAsTheirDefaults) {
  engine::MemorySettings store;
  const StatoSalvato stato(store);
  EXPECT_FALSE(stato.primoAvvioFatto());
  EXPECT_EQ(stato.vite(), 0);  // a fresh installation has no lives until the first-run grant
  EXPECT_FALSE(stato.timeUltimaVitaUsata().has_value());
  EXPECT_EQ(stato.statusLVL(), "0-");
  EXPECT_EQ(stato.tentativiLVL(), 0);
  EXPECT_EQ(stato.coins(), 0);
  for (const char* name : {"powTimer", "powKillEnemy", "powFreeze", "powLuci", "powPeso"})
    EXPECT_EQ(stato.powerUp(name), 0) << name;
  EXPECT_EQ(stato.idInstallazione(), 0);
  EXPECT_EQ(stato.idFacebook(), "0");
  EXPECT_FALSE(stato.fbauth());
  EXPECT_TRUE(stato.musicaOn());
  EXPECT_TRUE(stato.suoniOn());
  EXPECT_TRUE(store.keys().empty()) << "reading stores nothing";
}

// The names are what devices and the game server already hold: a misspelt one loses a value.
TEST(StoredState, EveryValueIsKeptUnderItsStoredName) {
  engine::MemorySettings store;
  StatoSalvato stato(store);
  // The numbers are chosen to differ from one another, so two keys swapped by mistake show up as
  // wrong values in the table below.
  stato.setVite(3);
  stato.setStatusLVL("3-1-");
  stato.setTentativiLVL(4);
  stato.setCoins(250);
  stato.setPowerUp(progress::chiavi::powTimer, 6);
  stato.setPowerUp(progress::chiavi::powKillEnemy, 7);
  stato.setPowerUp(progress::chiavi::powFreeze, 8);
  stato.setPowerUp(progress::chiavi::powLuci, 9);
  stato.setPowerUp(progress::chiavi::powPeso, 10);
  stato.setIdInstallazione(1234);
  stato.setIdFacebook("10203040");
  stato.setFbauth(true);
  stato.setMusicaOn(false);
  stato.setSuoniOn(false);

  // The switches are stored as integers: true as 1, false as 0. With -1 as the default when
  // reading, a switch stored as 0 is told apart from one that was not stored.
  const std::vector<std::pair<const char*, int>> ints = {
      {"nVite", 3},     {"nTentativiLVL", 4}, {"nCoins", 250},          {"powTimer", 6}, {"powKillEnemy", 7},
      {"powFreeze", 8}, {"powLuci", 9},       {"powPeso", 10},          {"fbauth", 1},   {"musicaOn", 0},
      {"suoniOn", 0},   {"idInstallazione", 1234},
  };
  for (const auto& [key, value] : ints) EXPECT_EQ(store.getInt(key, -1), value) << key;
  EXPECT_EQ(store.getString("statusLVL"), "3-1-");
  EXPECT_EQ(store.getString("idFacebook"), "10203040");
  // Twelve integers plus the two strings statusLVL and idFacebook make 14 keys; a misspelt extra
  // key would raise the count.
  EXPECT_EQ(store.keys().size(), ints.size() + 2) << "nothing stored under another name";

  // And read back from those names.
  EXPECT_EQ(stato.vite(), 3);
  EXPECT_EQ(stato.coins(), 250);
  EXPECT_TRUE(stato.fbauth());
  EXPECT_FALSE(stato.musicaOn());
}

TEST(StoredState, AnUnreadableLastLifeMomentReadsAsNothingAndIsLogged) {
  engine::MemorySettings store;
  store.setString("timeUltimaVitaUsata", "22/12/2026 19:20:00");
  std::vector<std::string> warnings;
  // The sink keeps warnings alone, so messages of other levels do not disturb the counts. It
  // captures the vector by reference, which is why the vector is declared first and outlives it.
  engine::log::ScopedSink sink([&](engine::log::Level level, std::string_view text) {
    if (level == engine::log::Level::Warning) warnings.emplace_back(text);
  });
  EXPECT_FALSE(StatoSalvato(store).timeUltimaVitaUsata().has_value());
  // This has to be an ASSERT, because the next line indexes warnings[0].
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("22/12/2026 19:20:00"), std::string::npos) << warnings[0];

  // A moment it wrote itself reads back to the second.
  const auto moment = engine::Clock::TimePoint{} + std::chrono::seconds(1'797'000'000);
  // The stored form drops the fraction instead of rounding it: 1,797,000,000.6 s reads back as
  // 1,797,000,000 s, where rounding to nearest would give 1,797,000,001.
  StatoSalvato(store).setTimeUltimaVitaUsata(moment + std::chrono::milliseconds(600));
  EXPECT_EQ(StatoSalvato(store).timeUltimaVitaUsata(), moment);
  // The count is still the one from the unreadable text, so reading a well-formed moment logs no
  // warning.
  EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
