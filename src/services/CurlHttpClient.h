#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/HttpClient.h"

namespace services {

// The game's HTTP client on libcurl's multi interface, driven from the world's frame: send()
// hands an attempt to libcurl, and poll() (once per frame, on the main thread) moves every
// transfer on as far as it goes without waiting, then reports the attempts that ended through
// their HttpEnding, so their callbacks run at that frame's drain. The client has no thread and
// takes no lock (libcurl resolves names on a thread of its own).
//
// How an attempt ends:
// - Finished: a reply arrived, with its status code and body, whatever the status (a redirect is
//   not followed; it is the reply).
// - ConnectTimedOut: the connection, TLS handshake included, was not made within the connect
//   limit (or the whole limit ran out first).
// - TimedOut: connected and sent, but the reply did not end within the limit.
// - Error: anything else the transport met: no such host, connection refused, a certificate that
//   does not verify, a reply larger than the client takes; with libcurl's own words.
// - Aborted: cancelled, or the client destroyed, while the attempt was under way.
//
// Certificates are always verified, the peer and the host name. A POST sends its fields as
// application/x-www-form-urlencoded, in order, each name and value percent-encoded. Only http and
// https URLs are followed.
class CurlHttpClient final : public engine::HttpClient {
 public:
  struct Options {
    // A PEM file of the certificate authorities to trust instead of the system's (a development
    // server's own); empty: the system's.
    std::filesystem::path caFile;
    // Limits of a request that sets none of its own.
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};
    // The largest reply body taken; a longer one ends the attempt as Error.
    std::size_t maxBodyBytes = 4u << 20;
    std::string userAgent = "passo";
  };

  explicit CurlHttpClient(engine::MainThreadQueue& completions);
  CurlHttpClient(engine::MainThreadQueue& completions, Options options);
  // Every attempt still under way ends as Aborted (its callback runs at the next drain, if the
  // world still drains).
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void poll() override;

  // Ends every attempt under way as Aborted; the client takes new requests afterwards.
  void cancelAll();
  // Attempts sent and not yet ended.
  std::size_t inFlight() const;
  const Options& options() const { return options_; }

 protected:
  void transmit(const engine::HttpRequest& request, engine::HttpEnding ending) override;

 private:
  struct Transfer;
  struct Multi;

  void abortAll(const char* why);

  Options options_;
  std::unique_ptr<Multi> multi_;
};

}  // namespace services
