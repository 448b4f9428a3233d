/*
 * Builds a new key and a self-signed X.509 certificate in memory and returns both as PEM text. The
 * certificate is filled step by step and signed last, because the signature covers what was set
 * before it. Each OpenSSL object sits in an owning pointer, so when check throws on a failed step,
 * what was made so far is freed. Nothing is written to disk here and no state is kept between
 * calls.
 */
#include "server/Certificate.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace server {
namespace {

// The free function is part of the type, so the owning pointers below store no function pointer
// and always call the free that matches their object.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using Memory = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// OpenSSL reports failure by return value, as null, zero or a negative number depending on the
// call, so callers reduce each result to a bool first.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL could not ") + what);
}

bool isAddress(const std::string& name) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

// The value uses the syntax of OpenSSL's configuration files. The certificate is passed as both
// issuer and subject, since it signs itself, and "hash" reads the public key from it, so the key
// must be set before this is called.
void addExtension(X509* certificate, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
  check(extension != nullptr, "make a certificate extension");
  check(X509_add_ext(certificate, extension.get(), -1) == 1, "add a certificate extension");
}

// The BIO owns the bytes that data points to, so they are copied into the string before memory is
// destroyed.
std::string pemOf(const std::function<int(BIO*)>& write) {
  Memory memory(BIO_new(BIO_s_mem()));
  check(memory != nullptr && write(memory.get()) == 1, "write PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(memory.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

SelfSignedCertificate makeSelfSignedCertificate(const std::vector<std::string>& names) {
  if (names.empty()) throw std::invalid_argument("a certificate needs a name");
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "make a P-256 key");

  Certificate certificate(X509_new());
  check(certificate != nullptr, "make a certificate");
  // Versions are numbered from zero, so 2 means X.509 v3, the version that allows the extensions
  // added below.
  check(X509_set_version(certificate.get(), 2) == 1, "set the certificate version");
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "draw a serial number");
  serial[0] &= 0x7f;  // a positive number
  Number number(BN_bin2bn(serial, sizeof serial, nullptr));
  check(number != nullptr && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())) != nullptr,
        "set the serial number");
  // Both times are offsets in seconds from now. Starting an hour back lets a client whose clock
  // runs slightly behind still accept the certificate.
  check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) != nullptr, "set the start of validity");
  check(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 3600) != nullptr,
        "set the end of validity");
  check(X509_set_pubkey(certificate.get(), key.get()) == 1, "set the public key");

  X509_NAME* subject = X509_get_subject_name(certificate.get());
  check(X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("passo-server"),
                                   -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(names.front().c_str()), -1, -1, 0) == 1,
        "set the subject");
  // Issuer and subject must be the same name for the certificate to count as self-issued.
  check(X509_set_issuer_name(certificate.get(), subject) == 1, "set the issuer");

  std::string alternatives;
  for (const std::string& name : names) {
    if (!alternatives.empty()) alternatives += ",";
    alternatives += (isAddress(name) ? "IP:" : "DNS:") + name;
  }
  // Its own authority as well as the server's certificate, as `openssl req -x509` makes them.
  addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  addExtension(certificate.get(), NID_ext_key_usage, "serverAuth");
  addExtension(certificate.get(), NID_subject_key_identifier, "hash");
  addExtension(certificate.get(), NID_subject_alt_name, alternatives);
  // Returns the signature's length rather than 1, hence the test for more than zero. A field
  // changed after this point would no longer match the signature.
  check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign the certificate");

  SelfSignedCertificate out;
  out.certificatePem = pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
  out.privateKeyPem = pemOf([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return out;
}

}  // namespace server
