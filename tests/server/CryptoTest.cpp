/*
 * Checks the digests, the random text and the comparison of secrets that the server's signatures
 * and salts rest on. Digests are held against published values, random text is judged by how often
 * each character turns up in a large sample, and the comparison is tried on pairs that differ in
 * one respect at a time. The tests share no state and need no running server.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "server/Crypto.h"
#include "server/ServerFiles.h"

namespace {

TEST(ServerCrypto, DigestsAreTheStandardOnesInLowercaseHex) {
  // RFC 1321 and FIPS 180-2 test vectors.
  EXPECT_EQ(server::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(server::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // 80 characters, more than the 64 bytes MD5 takes in one block, so the digest has to carry its
  // state from one block to the next.
  EXPECT_EQ(server::md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
  EXPECT_EQ(server::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The length is given because the literal alone would end at its zero byte. The next line shows
  // that the digest reads past that byte too.
  EXPECT_EQ(server::md5Hex(std::string("a\0b", 3)), server::md5Hex(std::string("a\0b", 3)));
  EXPECT_NE(server::md5Hex(std::string("a\0b", 3)), server::md5Hex("a"));
}

TEST(ServerCrypto, RandomTextUsesEveryCharacterOfItsAlphabetAndNothingElse) {
  const std::string alphabet = server::kSaltAlphabet;
  ASSERT_EQ(alphabet.size(), 65u);  // letters, digits, "!", "*", "#"
  std::map<char, int> seen;
  const std::string text = server::randomText(65 * 4000, alphabet);
  ASSERT_EQ(text.size(), 65u * 4000);
  for (char c : text) ++seen[c];
  // As many different characters as the alphabet has; with each of them found in it below, none is
  // missing and none is foreign.
  EXPECT_EQ(seen.size(), alphabet.size());
  for (const auto& [c, count] : seen) {
    EXPECT_NE(alphabet.find(c), std::string::npos) << c;
    // 4000 of each are expected, give or take 63. A byte taken modulo 65 without rejecting the top
    // of its range would draw the last four characters 3/4 as often as the others (about 3050).
    EXPECT_GT(count, 3700) << c;
    // The margin of 300 is nearly five times the spread of 63, so a fair draw hardly ever fails,
    // while a count near 3050 is far outside.
    EXPECT_LT(count, 4300) << c;
  }
  EXPECT_NE(server::randomText(49, alphabet), server::randomText(49, alphabet));
  EXPECT_EQ(server::randomText(0, alphabet), "");
}

// The pairs differ in the last byte, in the first, in case, or in length by one either way. Two
// empty texts are equal, so a caller that must refuse an empty secret has to check for that
// itself.
TEST(ServerCrypto, SecretsAreEqualOnlyWhenEveryByteIs) {
  struct Case {
    std::string sent, expected;
    bool same;
  };
  const Case cases[] = {
      {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef", true},
      {"0123456789abcdef0123456789abcdee", "0123456789abcdef0123456789abcdef", false},
      {"1123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef", false},
      {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef", false},
      {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef", false},
      {"0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdef", false},
      {"", "0123456789abcdef0123456789abcdef", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(server::sameSecret(c.sent, c.expected), c.same) << c.sent;
}

}  // namespace
