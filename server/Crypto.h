#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The server's cryptography, over OpenSSL: the digests of the request signatures and request keys,
// random texts from the system's CSPRNG, and the comparison of secrets.
namespace server {

// The MD5 digest of the bytes as 32 lowercase hexadecimal digits.
std::string md5Hex(std::string_view bytes);

// The SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// `length` characters, each drawn uniformly from `alphabet` (at most 256 characters) with
// RAND_bytes. Throws std::runtime_error when the generator cannot give random bytes.
std::string randomText(std::size_t length, std::string_view alphabet);

// Whether a secret sent by a client equals the one expected, in a time that does not depend on
// where they differ (CRYPTO_memcmp). Texts of different lengths differ; the lengths of signatures
// are no secret.
bool sameSecret(std::string_view sent, std::string_view expected);

}  // namespace server
