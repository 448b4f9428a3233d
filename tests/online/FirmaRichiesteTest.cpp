// The signatures of the signed requests, composed with a digest that spells out its input, so the
// expected texts show each formula: which values, which salts, in which order, digested how often.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "online/FirmaRichieste.h"

namespace {

const online::ImpostazioniOnline kSalts{"https://game.test/", "Aa!", "Bb*", "Cc#", "Dd1", "Ee2", "Ff3"};

TEST(FirmaRichieste, EachSignatureDigestsItsValuesAndSaltsInItsOrder) {
  std::vector<std::string> asked;
  const online::Md5Hex md5 = [&asked](std::string_view s) {
    asked.emplace_back(s);
    return "md5(" + std::string(s) + ")";
  };
  struct Case {
    const char* request;
    std::function<std::string()> sign;
    std::string k;
    std::size_t digests;
  } cases[] = {
      {"registration", [&] { return online::firmaRegistrazione(kSalts, "0-", "0", md5); }, "md5(Bb*md5(0-Aa!0)Cc#)", 2},
      {"progress sync", [&] { return online::firmaSincronizzazione(kSalts, "55501", "7", "3-1-", "45", md5); },
       "md5(45Ee2md5(Aa!55501Bb*)md5(3-1-Cc#)Ff3md5(7Dd1))", 4},
      {"account link", [&] { return online::firmaCollegamento(kSalts, "55501", "7", md5); },
       "md5(Dd1md5(Aa!55501Bb*)Ee2md5(7Cc#))", 3},
      {"coin use", [&] { return online::firmaUsoCoins(kSalts, "0", "7", "-15", md5); },
       "md5(Ee2md5(Aa!0Bb*)md5(Cc#-15)md5(7Dd1)Ff3)", 4},
  };
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_EQ(c.sign(), c.k) << c.request;
    EXPECT_EQ(asked.size(), c.digests) << c.request;
    // The signature is the last digest taken: nothing is joined after it.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("md5(" + asked.back() + ")", c.k) << c.request;
  }
}

}  // namespace
