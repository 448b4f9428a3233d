// What the client reads out of the server's replies: the cleaning of the text, then the record of
// each kind of reply, with absent keys left as they start and wrong types making the reply unreadable.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/RisposteServer.h"
#include "online/SyncManager.h"

namespace {

using online::SyncManager;

TEST(PulisciRispostaServer, RemovesLineFeedsSpacesReturnsAndTabsWhereverTheyStand) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"{ \"risp\" : \"ok\" }\r\n", "{\"risp\":\"ok\"}"},
      {"\t{\"stato_lvl\":\"3 - 1 -\"}\n", "{\"stato_lvl\":\"3-1-\"}"},  // inside a string value too
      {"\n \r\t", ""},
      {"ok", "ok"},
      {"a\u00a0b", "a\u00a0b"},  // only the four ASCII characters go
  };
  for (const Case& c : cases) EXPECT_EQ(SyncManager::pulisciRispostaServer(c.in), c.out) << c.in;
}

TEST(RisposteServer, RecordsTakeTheKeysOfTheirNamesAndKeepTheirStartForAbsentOnes) {
  const auto sync = online::leggiRisposta<online::JServerRispSyncToFB>(
      R"({"risp":"ok","num_coins":-12,"stato_lvl":"3-1-","extra":[1,2],"id":"x"})");
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->risp, "ok");
  EXPECT_EQ(sync->num_coins, -12);
  EXPECT_EQ(sync->stato_lvl, "3-1-");

  const auto partial = online::leggiRisposta<online::JServerRispSyncToFB>(R"({"num_coins":5})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->risp, "");
  EXPECT_EQ(partial->num_coins, 5);
  EXPECT_EQ(partial->stato_lvl, "");

  const auto empty = online::leggiRisposta<online::JServerRispWithID>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->risp, "");
  EXPECT_EQ(empty->id, 0);

  const auto id = online::leggiRisposta<online::JServerRispWithID>(R"({"risp":"ok","id":2147483647})");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->id, 2147483647);
  const auto coins = online::leggiRisposta<online::JServerRispSyncCoins>(R"({"risp":"ok","num_coins_attuali":0})");
  ASSERT_TRUE(coins);
  EXPECT_EQ(coins->num_coins_attuali, 0);
  const auto check = online::leggiRisposta<online::JServerRispOnly>(R"({"risp":"ok","num_coins":"any"})");
  ASSERT_TRUE(check) << "a key of another record is no concern of this one";
  EXPECT_EQ(check->risp, "ok");
}

TEST(RisposteServer, AReplyThatIsNoObjectOrHasAWrongTypeCannotBeRead) {
  const char* unreadable[] = {
      "",
      "ok",
      "[{\"risp\":\"ok\"}]",
      "\"ok\"",
      "{\"risp\":\"ok\"",                // cut short
      "{\"risp\":\"ok\"}{}",             // more than one value
      "<html><body>502</body></html>",
      "{\"risp\":1}",                    // text fields want strings
      "{\"risp\":null}",
      "{\"risp\":\"ok\",\"id\":\"42\"}",  // number fields want integers
      "{\"risp\":\"ok\",\"id\":4.5}",
      "{\"risp\":\"ok\",\"id\":true}",
      "{\"risp\":\"ok\",\"id\":2147483648}",  // past 32 bits
      "{\"risp\":\"ok\",\"id\":-2147483649}",
  };
  for (const char* text : unreadable) EXPECT_FALSE(online::leggiRisposta<online::JServerRispWithID>(text)) << text;
  EXPECT_FALSE(online::leggiRisposta<online::JServerRispSyncToFB>(R"({"risp":"ok","stato_lvl":3})"));
  EXPECT_FALSE(online::leggiRisposta<online::JServerRispSyncCoins>(R"({"risp":"ok","num_coins_attuali":"9"})"));
  EXPECT_TRUE(online::leggiRisposta<online::JServerRispWithID>(R"({"risp":"ok","id":-2147483648})"));
}

}  // namespace
