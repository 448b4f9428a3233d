#pragma once

// The game's HTTP client in the browser: each attempt is one request of Emscripten's fetch (the
// page's XMLHttpRequest), whose end is reported from the page's event loop, between frames, on
// the main thread. The browser connects, verifies the certificate and follows its own rules on
// other origins (the server must allow the page's origin); what it does not tell apart is told
// as the HTTP interface has it: any status is a reply, no status an Error, and no status once
// the whole limit has passed a TimedOut. The browser has no limit of its own for connecting, so
// the request's whole limit covers it too.

#include <chrono>

#include "engine/HttpClient.h"

namespace services {

class FetchHttpClient final : public engine::HttpClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

  explicit FetchHttpClient(engine::MainThreadQueue& completions) : HttpClient(completions) {}

 protected:
  void transmit(const engine::HttpRequest& request, engine::HttpEnding ending) override;
};

}  // namespace services
