// The browser's client writes its form bodies itself: byte for byte what libcurl's client sends,
// checked against curl_easy_escape on values with every kind of byte.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/FormBody.h"

namespace {

std::string curlEscaped(CURL* curl, const std::string& s) {
  char* e = curl_easy_escape(curl, s.data(), static_cast<int>(s.size()));
  std::string out(e != nullptr ? e : "");
  curl_free(e);
  return out;
}

TEST(FormBody, IsWhatLibcurlEscapes) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  const std::vector<engine::FormField> form = {
      {"status", "3-2-1-"},
      {"dispositivo", "Mac OS X"},
      {"k", "0123456789abcdef"},
      {"a b&c=d", "x+y/z?%#~._-"},
      {"unicode", "naïve ☃ 😀"},
      {"empty", ""},
      {"bytes", everyByte},
  };
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string expected;
  for (const auto& f : form) {
    if (!expected.empty()) expected += '&';
    expected += curlEscaped(curl, f.name) + "=" + curlEscaped(curl, f.value);
  }
  curl_easy_cleanup(curl);
  EXPECT_EQ(services::formBody(form), expected);
  EXPECT_EQ(services::formBody({}), "");
  EXPECT_EQ(services::formBody({{"a", "1"}, {"b", ""}}), "a=1&b=");
}

}  // namespace
