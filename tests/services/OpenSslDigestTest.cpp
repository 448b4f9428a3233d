#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/OpenSslDigest.h"

namespace {

TEST(OpenSslDigest, Md5OfTheReferenceMessagesAsLowercaseHex) {
  struct Case {
    std::string message;
    const char* md5;
  };
  // The test suite of RFC 1321, then a million "a" (many blocks), a NUL inside and bytes of the
  // high half of the byte range.
  const std::vector<Case> cases{
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(1'000'000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
      {"\xff\xfe\x80", "45a6eeda47eb0845d0095f2f0576e2f7"},
  };
  const services::OpenSslDigest digest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 80));
    EXPECT_EQ(digest.md5Hex(c.message), std::optional<std::string>(c.md5));
  }
}

}  // namespace
