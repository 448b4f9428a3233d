// The signatures of the four signed requests (online/FirmaRichieste.h), which the game computes to
// send them and the server to check them.

#include <gtest/gtest.h>

#include "online/FirmaRichieste.h"
#include "server/Crypto.h"

namespace {

// Every salt has its own letters, digit and sign, so a salt that is swapped, doubled or left out
// shows in the expected strings below.
online::ImpostazioniOnline salts() {
  online::ImpostazioniOnline s;
  s.aaa = "Aa1!";
  s.bbb = "Bb2*";
  s.ccc = "Cc3#";
  s.ddd = "Dd4!";
  s.eee = "Ee5*";
  s.fff = "Ff6#";
  return s;
}

// A digest that shows what it was given, so each formula reads as the nesting it computes.
const online::Md5Hex shown = [](std::string_view bytes) {
  return "md5(" + std::string(bytes) + ")";
};
// Adapts the server's own MD5 to the type the formulas take as their last argument.
const online::Md5Hex realMd5 = [](std::string_view bytes) {
  return server::md5Hex(bytes);
};

// In the registration, status "3-1-", salt aaa and coins "120" are joined and digested first; that
// result is then put between bbb and ccc and digested again. The other formulas read the same way,
// from the innermost md5 outwards.
TEST(RequestSignature, EachFormulaJoinsItsFieldsAndSaltsInOrder) {
  const online::ImpostazioniOnline s = salts();
  EXPECT_EQ(online::firmaRegistrazione(s, "3-1-", "120", shown), "md5(Bb2*md5(3-1-Aa1!120)Cc3#)");
  EXPECT_EQ(online::firmaSincronizzazione(s, "1000123", "42", "3-1-2-", "-5", shown),
            "md5(-5Ee5*md5(Aa1!1000123Bb2*)md5(3-1-2-Cc3#)Ff6#md5(42Dd4!))");
  EXPECT_EQ(online::firmaCollegamento(s, "1000123", "42", shown), "md5(Dd4!md5(Aa1!1000123Bb2*)Ee5*md5(42Cc3#))");
  EXPECT_EQ(online::firmaUsoCoins(s, "0", "42", "-30", shown), "md5(Ee5*md5(Aa1!0Bb2*)md5(Cc3#-30)md5(42Dd4!)Ff6#)");
}

// The test above fixes the nesting with a readable digest. This one uses the same inputs with real
// MD5, so it also covers the lower-case hexadecimal text that goes into the outer digests.
TEST(RequestSignature, MatchesDigestsComputedElsewhere) {
  // Computed with Python's hashlib from the same formulas.
  const online::ImpostazioniOnline s = salts();
  EXPECT_EQ(online::firmaRegistrazione(s, "3-1-", "120", realMd5), "7ca25d29f0129f8d142c68bad4c6effb");
  EXPECT_EQ(online::firmaSincronizzazione(s, "1000123", "42", "3-1-2-", "-5", realMd5),
            "6be84142aaa6e7e983dc9500c8f8a7dd");
  EXPECT_EQ(online::firmaCollegamento(s, "1000123", "42", realMd5), "7b6563828b8f733ffef3f8eeda101ee6");
  EXPECT_EQ(online::firmaUsoCoins(s, "0", "42", "-30", realMd5), "0c2a9937c8ed339f67eb9911abb373f8");
}

TEST(RequestSignature, EverySignedFieldAndSaltChangesTheSignature) {
  const online::ImpostazioniOnline base = salts();
  // The order of this list is a rule: the flags in each Change and the names in requests use the
  // same four positions.
  const auto all = [](const online::ImpostazioniOnline& s, const std::string& status, const std::string& coins,
                      const std::string& fbx, const std::string& id) {
    return std::vector<std::string>{online::firmaRegistrazione(s, status, coins, realMd5),
                                    online::firmaSincronizzazione(s, fbx, id, status, coins, realMd5),
                                    online::firmaCollegamento(s, fbx, id, realMd5),
                                    online::firmaUsoCoins(s, fbx, id, coins, realMd5)};
  };
  const std::vector<std::string> reference = all(base, "3-", "10", "77", "5");
  // Which of the four signatures each change must alter (registration, sync, link, coin use).
  struct Change {
    const char* what;
    std::vector<std::string> signatures;
    std::vector<bool> changes;
  };
  // The pointer to member lets one helper alter any salt. It changes a copy, so the base stays as
  // it was for the next case.
  auto withSalt = [&](std::string online::ImpostazioniOnline::*salt) {
    online::ImpostazioniOnline s = base;
    s.*salt += "x";
    return all(s, "3-", "10", "77", "5");
  };
  // The flags follow from the formulas. For example, fff appears in the sync and in the coin use
  // but not in the registration or the link, which gives false, true, false, true.
  const Change changes[] = {
      {"status", all(base, "2-", "10", "77", "5"), {true, true, false, false}},
      {"coins", all(base, "3-", "11", "77", "5"), {true, true, false, true}},
      {"fbx", all(base, "3-", "10", "78", "5"), {false, true, true, true}},
      {"id_app", all(base, "3-", "10", "77", "6"), {false, true, true, true}},
      {"aaa", withSalt(&online::ImpostazioniOnline::aaa), {true, true, true, true}},
      {"bbb", withSalt(&online::ImpostazioniOnline::bbb), {true, true, true, true}},
      {"ccc", withSalt(&online::ImpostazioniOnline::ccc), {true, true, true, true}},
      {"ddd", withSalt(&online::ImpostazioniOnline::ddd), {false, true, true, true}},
      {"eee", withSalt(&online::ImpostazioniOnline::eee), {false, true, true, true}},
      {"fff", withSalt(&online::ImpostazioniOnline::fff), {false, true, false, true}},
  };
  const char* requests[] = {"registration", "sync", "link", "coin use"};
  // The comparison works both ways: a signature that ignores a field it should cover fails, and so
  // does one that changes with a field it should not contain.
  for (const Change& change : changes)
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(change.signatures[i] != reference[i], change.changes[i]) << change.what << " in the " << requests[i];
}

}  // namespace
