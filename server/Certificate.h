#pragma once

#include <string>
#include <vector>

// The server's own TLS certificate: self-signed, so a client trusts it by loading it as its only
// certificate authority (the "caFile" of online.json).
namespace server {

struct SelfSignedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;  // a secret: written only to a file of mode 0600
};

// A new P-256 key and a certificate for it, valid for ten years from an hour ago, whose common name
// is the first name and whose subject alternative names are every name: an IPv4 or IPv6 address
// becomes an IP entry, anything else a DNS entry. Throws std::runtime_error when OpenSSL fails.
SelfSignedCertificate makeSelfSignedCertificate(const std::vector<std::string>& names);

}  // namespace server
