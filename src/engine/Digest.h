#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Digests of byte strings, for the signatures of the game's requests. The program installs one
// backed by a cryptography library (in services/); a world without one has none and says so, so a
// request that needs a signature fails instead of going out with a wrong one.
class Digest {
 public:
  virtual ~Digest() = default;
  // The MD5 digest of the bytes as 32 lowercase hexadecimal digits, two per byte in byte order;
  // nothing when this world has no digests.
  virtual std::optional<std::string> md5Hex(std::string_view bytes) const = 0;
};

// The default of a world: no digests.
class NoDigest final : public Digest {
 public:
  std::optional<std::string> md5Hex(std::string_view) const override { return std::nullopt; }
};

}  // namespace engine
