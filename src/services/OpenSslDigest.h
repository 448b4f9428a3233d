#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Digest.h"

// OpenSSL's message digest type, kept out of the header.
struct evp_md_st;

namespace services {

// Digests computed by OpenSSL (its EVP interface, MD5 from the default provider). Where the
// library offers no MD5 (a build restricted to FIPS algorithms), md5Hex() gives nothing, as a
// world without digests does, and the constructor says so once in the log.
class OpenSslDigest final : public engine::Digest {
 public:
  OpenSslDigest();
  ~OpenSslDigest() override;
  OpenSslDigest(const OpenSslDigest&) = delete;
  OpenSslDigest& operator=(const OpenSslDigest&) = delete;

  std::optional<std::string> md5Hex(std::string_view bytes) const override;

 private:
  evp_md_st* md5_ = nullptr;
};

}  // namespace services
