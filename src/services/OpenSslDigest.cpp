/*
 * Fetches OpenSSL's MD5 once, at construction, and reuses it for each digest, giving lowercase
 * hex; when the fetch or a digest fails, OpenSSL's own reason is logged.
 */
#include "services/OpenSslDigest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "engine/Log.h"

namespace services {

namespace {

std::string openSslError() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "no reason given";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  // Drops errors still queued behind the one taken, so a later failure does not report a stale
  // reason.
  ERR_clear_error();
  return text;
}

}  // namespace

OpenSslDigest::OpenSslDigest() : md5_(EVP_MD_fetch(nullptr, "MD5", nullptr)) {
  if (md5_ == nullptr) engine::log::warning("digests: OpenSSL offers no MD5 here (" + openSslError() + ")");
}

// EVP_MD_free ignores null, so a failed fetch needs no check.
OpenSslDigest::~OpenSslDigest() { EVP_MD_free(md5_); }

std::optional<std::string> OpenSslDigest::md5Hex(std::string_view bytes) const {
  if (md5_ == nullptr) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, md5_, nullptr) != 1) {
    engine::log::warning("digests: MD5 failed (" + openSslError() + ")");
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 0xa7 becomes "a7", and MD5's 16 bytes give 32 characters.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace services
