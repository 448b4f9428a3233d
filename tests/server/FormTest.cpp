/*
 * Runs form bodies and number texts through tables of input and expected result, where
 * std::nullopt means the whole input is refused rather than partly read. Encoding is checked
 * mainly by parsing its output again, so the parser table is the ground the round trip stands on.
 * Integer reading takes its range from the caller and is tested at both ends of it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "server/Form.h"

namespace {

using Fields = std::map<std::string, std::string>;

TEST(ServerForm, ReadsAFormPostAndRefusesWhatIsNotOne) {
  struct Case {
    const char* body;
    std::optional<Fields> fields;
  };
  // A pair splits at its first "=", so "a=1=2" gives a the value "1=2". Splitting comes before
  // decoding, while names are compared after it: "%61" becomes "a" and clashes with the second
  // field. An empty body is a form with no fields, not a refusal.
  const Case cases[] = {
      {"", Fields{}},
      {"status=3-1-&ncoins=0", Fields{{"status", "3-1-"}, {"ncoins", "0"}}},
      {"a=&b=x", Fields{{"a", ""}, {"b", "x"}}},
      {"costo=%E2%82%AC+0%2C99", Fields{{"costo", "\xE2\x82\xAC 0,99"}}},
      {"k=%2b%2B", Fields{{"k", "++"}}},
      {"a=1=2", Fields{{"a", "1=2"}}},
      {"a=1&a=2", std::nullopt},  // which one would count?
      {"a", std::nullopt},
      {"=1", std::nullopt},
      {"a=1&", std::nullopt},
      {"&a=1", std::nullopt},
      {"a=1&&b=2", std::nullopt},
      {"a=%zz", std::nullopt},
      {"a=%4", std::nullopt},
      {"a=%", std::nullopt},
      {"%61=1&a=2", std::nullopt},  // the same name, once encoded
  };
  for (const Case& c : cases) EXPECT_EQ(server::parseForm(c.body), c.fields) << '"' << c.body << '"';
}

TEST(ServerForm, EncodesWhatItReadsBack) {
  const std::string body =
      server::encodeForm({{"tipo_op", "pow timer&more"}, {"costo", "\xE2\x82\xAC 0,99=+%"}, {"k", "0a"}});
  // The comparison below sees only decoded fields, so this line is what holds the encoded text
  // itself to having no raw space.
  EXPECT_EQ(body.find(' '), std::string::npos);
  EXPECT_EQ(server::parseForm(body),
            (Fields{{"tipo_op", "pow timer&more"}, {"costo", "\xE2\x82\xAC 0,99=+%"}, {"k", "0a"}}));
}

TEST(ServerForm, ReadsIntegersAsTheClientWritesThem) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Each number has one accepted spelling, which is why "-0", "007" and "+7" are refused. The long
  // run of nines does not fit std::int64_t either, so overflow must end in a refusal, not a
  // wrapped value.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-30", -30},
      {"2147483647", hi},
      {"-2147483648", lo},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"-0", std::nullopt},
      {"007", std::nullopt},
      {"+7", std::nullopt},
      {" 7", std::nullopt},
      {"7 ", std::nullopt},
      {"7.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(server::parseInteger(c.text, lo, hi), c.value) << '"' << c.text << '"';
  // Well-formed text can still be refused: 0 lies below a lower bound of 1.
  EXPECT_EQ(server::parseInteger("0", 1, hi), std::nullopt);
  EXPECT_EQ(server::parseInteger("-1", 0, hi), std::nullopt);
}

}  // namespace
