// What the settings on a browser's storage add to the behaviour every store shares (that table is
// in SettingsStoreTest.cpp): a storage that refuses writes, entries of other programs of the
// site, and entries that do not decode.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/StorageSettings.h"
#include "support/FakeTextStorage.h"

namespace {

using services::StorageSettings;
using test_support::FakeTextStorage;
using test_support::TextStorageState;

// Runs a StorageSettings over a fake storage whose entries live in state_, which outlasts the
// stores built on it. A second open() therefore acts as a reload of the page: it finds only what
// reached the shared map, while the first store also remembers what was refused. The tests turn
// state_->refuse on and off to make writes fail, or plant entries in the map before opening a
// store.
class BrowserSettings : public testing::Test {
 protected:
  std::unique_ptr<StorageSettings> open() {
    return std::make_unique<StorageSettings>(std::make_unique<FakeTextStorage>(state_));
  }
  std::shared_ptr<TextStorageState> state_ = std::make_shared<TextStorageState>();
};

TEST_F(BrowserSettings, ARefusedWriteStaysForTheRunAndIsStoredWithTheNextWriteThatSucceeds) {
  auto store = open();
  store->setString("statusLVL", "3-");
  state_->refuse = true;
  store->setString("statusLVL", "3-2-");
  store->setInt("ncoins", 40);
  // A deletion and then a new value for the same key, both refused: the later one must win, so the
  // pending removal must not take the key away at the next success.
  store->deleteKey("statusLVL");
  store->setString("statusLVL", "3-2-1-");
  // Shows that the store did try to write; without a refusal the checks below would prove nothing
  // about recovery.
  EXPECT_GT(state_->refusals, 0);
  EXPECT_EQ(store->getString("statusLVL"), "3-2-1-") << "the run goes on with what it wrote";
  EXPECT_EQ(store->getInt("ncoins"), 40);
  ASSERT_TRUE(store->storageProblem().has_value());
  EXPECT_EQ(open()->getString("statusLVL"), "3-") << "a reload now finds what was last stored";
  EXPECT_FALSE(open()->hasKey("ncoins"));

  state_->refuse = false;
  // The write of an unrelated key brings the held ones with it, so three values are found after
  // the reload.
  store->setInt("vite", 5);
  EXPECT_FALSE(store->storageProblem().has_value());
  auto reloaded = open();
  EXPECT_EQ(reloaded->getString("statusLVL"), "3-2-1-");
  EXPECT_EQ(reloaded->getInt("ncoins"), 40);
  EXPECT_EQ(reloaded->getInt("vite"), 5);
}

TEST_F(BrowserSettings, ADeletionRefusedIsDoneWithTheNextWriteThatSucceeds) {
  auto store = open();
  store->setInt("a", 1);
  store->setInt("b", 2);
  state_->refuse = true;
  store->deleteAll();
  EXPECT_TRUE(store->keys().empty());
  state_->refuse = false;
  // One successful write of another key is enough to carry out both removals.
  store->setInt("c", 3);
  auto reloaded = open();
  EXPECT_FALSE(reloaded->hasKey("a"));
  EXPECT_FALSE(reloaded->hasKey("b"));
  EXPECT_EQ(reloaded->getInt("c"), 3);
}

TEST_F(BrowserSettings, EntriesOfOtherProgramsOfTheSiteAreLeftAlone) {
  state_->entries["theme"] = "dark";
  state_->entries["passo-other/1"] = "x";
  auto store = open();
  EXPECT_TRUE(store->keys().empty());
  store->setInt("a", 1);
  store->deleteAll();
  // Two entries left means both that the one written for "a" is gone and that the two foreign ones
  // survived.
  EXPECT_EQ(state_->entries.size(), 2u);
  EXPECT_EQ(state_->entries["theme"], "dark");
}

// An entry under our prefix that does not decode (another version wrote it, or a person edited
// the storage by hand) is skipped and reported, and the rest is read.
TEST_F(BrowserSettings, AnEntryThatDoesNotDecodeIsSkippedAndReported) {
  struct Case {
    const char* why;
    std::string name, value;
  };
  // The first two cases spoil the name after the prefix ("616" has three digits, so no whole
  // bytes); the others spoil the value, whose first letter gives its kind: i for an integer, s for
  // a text in hexadecimal.
  const Case cases[] = {
      {"a key of odd length", std::string(StorageSettings::kPrefix) + "616", "i1"},
      {"a key that is not hexadecimal", std::string(StorageSettings::kPrefix) + "zz", "i1"},
      {"an unknown kind", StorageSettings::entryName("k"), "x12"},
      {"an integer with trailing text", StorageSettings::entryName("k"), "i12abc"},
      {"an integer out of range", StorageSettings::entryName("k"), "i99999999999"},
      {"an empty integer", StorageSettings::entryName("k"), "i"},
      {"a text that is not hexadecimal", StorageSettings::entryName("k"), "sXY"},
      {"an empty value", StorageSettings::entryName("k"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The map is shared by all the cases, so leftovers of a failed one would disturb the next.
    state_->entries.clear();
    state_->entries[c.name] = c.value;
    state_->entries[StorageSettings::entryName("good")] = StorageSettings::entryValue(std::string("kept"));
    auto store = open();
    EXPECT_EQ(store->keys(), std::vector<std::string>{"good"});
    EXPECT_EQ(store->getString("good"), "kept");
    EXPECT_TRUE(store->storageProblem().has_value());
    store->deleteAll();
    EXPECT_TRUE(state_->entries.empty()) << "deleteAll clears our unreadable entries too";
    EXPECT_FALSE(store->storageProblem().has_value());
  }
}

}  // namespace
