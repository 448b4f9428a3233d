#pragma once

// An HTTPS server of the test's own on 127.0.0.1, with certificates made for the run: a test
// authority, server certificates it signs, and listeners that never answer. Nothing here leaves
// the machine, and no key is ever written to a file: only the authority's certificate, for the
// client to trust.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using CertificatePtr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// A key and its certificate.
struct Credentials {
  KeyPtr key;
  CertificatePtr certificate;
};

namespace detail {

inline void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

inline void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  require(ext != nullptr, "an extension");
  require(X509_add_ext(cert, ext, -1) == 1, "adding an extension");
  X509_EXTENSION_free(ext);
}

// A certificate for `key` named `commonName`, valid from `fromDays` to `toDays` days from now,
// signed by `issuer` (itself when null).
inline CertificatePtr makeCertificate(EVP_PKEY* key, const std::string& commonName, const Credentials* issuer,
                                      long fromDays, long toDays) {
  static long serial = 1;
  CertificatePtr cert(X509_new());
  require(cert != nullptr, "a certificate");
  X509* x = cert.get();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(x), fromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(x), toDays * 86400);
  X509_set_pubkey(x, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  X509_set_issuer_name(x, issuer != nullptr ? X509_get_subject_name(issuer->certificate.get()) : X509_get_subject_name(x));
  return cert;
}

inline KeyPtr makeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  require(key != nullptr, "a key");
  return key;
}

}  // namespace detail

// A certificate authority of the test: signs server certificates; its certificate is what the
// client is told to trust.
inline Credentials makeAuthority(const std::string& name) {
  Credentials ca;
  ca.key = detail::makeKey();
  ca.certificate = detail::makeCertificate(ca.key.get(), name, nullptr, -1, 30);
  X509* x = ca.certificate.get();
  detail::addExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
  detail::addExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
  detail::addExtension(x, x, NID_subject_key_identifier, "hash");
  detail::require(X509_sign(x, ca.key.get(), EVP_sha256()) > 0, "signing the authority");
  return ca;
}

// A server certificate signed by `ca` for the subject alternative names `names`
// ("IP:127.0.0.1,DNS:localhost"), valid from `fromDays` to `toDays` days from now.
inline Credentials makeServerCredentials(const Credentials& ca, const std::string& names, long fromDays = -1,
                                         long toDays = 30) {
  Credentials server;
  server.key = detail::makeKey();
  server.certificate = detail::makeCertificate(server.key.get(), "passo test server", &ca, fromDays, toDays);
  X509* x = server.certificate.get();
  detail::addExtension(x, ca.certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
  detail::addExtension(x, ca.certificate.get(), NID_ext_key_usage, "serverAuth");
  detail::addExtension(x, ca.certificate.get(), NID_subject_alt_name, names.c_str());
  detail::addExtension(x, ca.certificate.get(), NID_authority_key_identifier, "keyid");
  detail::require(X509_sign(x, ca.key.get(), EVP_sha256()) > 0, "signing a server certificate");
  return server;
}

// Writes the certificate (never a key) as PEM, for a CA file.
inline void writeCertificate(const Credentials& who, const std::filesystem::path& file) {
  FILE* out = std::fopen(file.c_str(), "wb");
  detail::require(out != nullptr, "opening the CA file");
  const int ok = PEM_write_X509(out, who.certificate.get());
  std::fclose(out);
  detail::require(ok == 1, "writing the CA file");
}

// What the server saw of one request.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string query;        // as sent, undecoded
  std::string contentType;
  std::string body;         // as sent, undecoded
  std::vector<std::pair<std::string, std::string>> form;  // the body's fields, decoded, in order
};

// A field of a form body as a server reads it: "+" is a space, "%XX" the byte XX.
inline std::string formDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// An HTTPS server on 127.0.0.1 and a free port, run on threads of its own from start() until it
// is destroyed. Register routes before start(). Every request is recorded before its
// handler runs. A handler may wait for release() (a server that takes a request and never
// answers); the destructor releases them first so that the server can stop.
class LoopbackHttpsServer {
 public:
  explicit LoopbackHttpsServer(const Credentials& credentials)
      : server_(credentials.certificate.get(), credentials.key.get()) {
    detail::require(server_.is_valid(), "the server's TLS context");
    server_.set_keep_alive_timeout(1);
  }
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  ~LoopbackHttpsServer() {
    release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // Routes: a handler for the method and path pattern (a regular expression), called after the
  // request is recorded.
  void get(const std::string& pattern, httplib::Server::Handler handler) { server_.Get(pattern, recording(std::move(handler))); }
  void post(const std::string& pattern, httplib::Server::Handler handler) {
    server_.Post(pattern, recording(std::move(handler)));
  }

  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    detail::require(port_ > 0, "binding the server to a port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    detail::require(server_.is_running(), "starting the server");
  }

  int port() const { return port_; }
  std::string url(const std::string& pathAndQuery) const {
    return "https://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }

  std::vector<SeenRequest> seen() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  std::size_t seenCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return seen_.size();
  }

  // For handlers: waits until release() or the server's end.
  void waitForRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
  }
  void release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  httplib::Server::Handler recording(httplib::Server::Handler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
      record(req);
      handler(req, res);
    };
  }

  void record(const httplib::Request& req) {
    SeenRequest seen;
    seen.method = req.method;
    seen.path = req.path;
    if (const auto q = req.target.find('?'); q != std::string::npos) seen.query = req.target.substr(q + 1);
    seen.contentType = req.get_header_value("Content-Type");
    seen.body = req.body;
    if (seen.contentType == "application/x-www-form-urlencoded" && !req.body.empty()) {
      for (std::size_t at = 0; at <= req.body.size();) {
        const std::size_t end = std::min(req.body.find('&', at), req.body.size());
        const std::string pair = req.body.substr(at, end - at);
        const std::size_t eq = std::min(pair.find('='), pair.size());
        seen.form.emplace_back(formDecoded(pair.substr(0, eq)), formDecoded(pair.substr(std::min(eq + 1, pair.size()))));
        at = end + 1;
      }
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(std::move(seen));
    }
    changed_.notify_all();
  }

  httplib::SSLServer server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SeenRequest> seen_;
  bool released_ = false;
};

// A socket of the test's own, closed with it.
class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

inline sockaddr_in loopbackAddress(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

inline int portOf(int fd) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  detail::require(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0, "reading a socket's port");
  return ntohs(a.sin_port);
}

// A loopback listener that never accepts. With room in its queue, the system completes every TCP
// connection and nothing more is ever said on it (no TLS handshake, no reply). Full, it answers
// no connection at all: a client's SYN is dropped, as on the way to an address nobody routes.
class SilentListener {
 public:
  enum class Queue { Room, Full };

  explicit SilentListener(Queue queue) : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    detail::require(listener_.fd() >= 0, "a socket");
    const sockaddr_in any = loopbackAddress(0);
    detail::require(::bind(listener_.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0, "binding a listener");
    detail::require(::listen(listener_.fd(), queue == Queue::Room ? 64 : 0) == 0, "listening");
    port_ = portOf(listener_.fd());
    if (queue == Queue::Full) fill();
  }

  int port() const { return port_; }

 private:
  // Connects until a connection is left unanswered: then the queue is full.
  void fill() {
    const sockaddr_in to = loopbackAddress(port_);
    for (int i = 0; i < 16; ++i) {
      Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
      detail::require(s.fd() >= 0, "a socket");
      const int rc = ::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
      pollfd p{s.fd(), POLLOUT, 0};
      const bool answered = rc == 0 || ::poll(&p, 1, 200) > 0;
      fillers_.push_back(std::move(s));
      if (!answered) return;
    }
    detail::require(false, "filling a listener's queue");
  }

  Socket listener_;
  int port_ = 0;
  std::vector<Socket> fillers_;
};

// A loopback port that nobody listens on: connections to it are refused.
inline int unusedLoopbackPort() {
  const Socket s(::socket(AF_INET, SOCK_STREAM, 0));
  const sockaddr_in any = loopbackAddress(0);
  detail::require(::bind(s.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0, "binding a socket");
  return portOf(s.fd());
}

}  // namespace test_support
