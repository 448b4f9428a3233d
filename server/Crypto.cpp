/*
 * Turns bytes into hexadecimal digests, draws random texts and compares secrets, all through
 * OpenSSL. Both digest functions go through digestHex and differ just in the algorithm they pass.
 * No state is kept between calls, and a failing digest or generator ends in an exception, not in a
 * shortened text.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace server {
namespace {

std::string digestHex(const EVP_MD* kind, std::string_view bytes) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (!context || EVP_DigestInit_ex(context.get(), kind, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1)
    throw std::runtime_error("OpenSSL could not compute a digest");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  // The high half of the byte comes first, so 0xa3 becomes "a3" and the text is twice as long as
  // the digest.
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace

std::string md5Hex(std::string_view bytes) { return digestHex(EVP_md5(), bytes); }

std::string sha256Hex(std::string_view bytes) { return digestHex(EVP_sha256(), bytes); }

std::string randomText(std::size_t length, std::string_view alphabet) {
  if (alphabet.empty() || alphabet.size() > 256) throw std::invalid_argument("randomText: alphabet of 1 to 256 characters");
  // A byte is kept only below the largest multiple of the alphabet's size, so every character is
  // equally likely.
  const unsigned limit = 256u - 256u % static_cast<unsigned>(alphabet.size());
  std::string text;
  text.reserve(length);
  std::array<unsigned char, 64> bytes{};
  while (text.size() < length) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
      throw std::runtime_error("the system's random generator gave no bytes");
    // With 62 characters the limit is 256 - 8 = 248, so bytes 248 to 255 are dropped. A batch may
    // therefore yield fewer than 64 characters, and the outer loop draws again until the text is
    // full.
    for (unsigned char b : bytes)
      if (b < limit && text.size() < length) text.push_back(alphabet[b % alphabet.size()]);
  }
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return text;
}

bool sameSecret(std::string_view sent, std::string_view expected) {
  // The comparison below reads expected.size() bytes from both texts, so their lengths must match
  // first.
  if (sent.size() != expected.size()) return false;
  return CRYPTO_memcmp(sent.data(), expected.data(), expected.size()) == 0;
}

}  // namespace server
