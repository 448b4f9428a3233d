#pragma once

// A game server the test scripts, behind the engine's HTTP client, and a digest that shows what it
// was asked to digest. Both are installed on a world as the program installs the real ones.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Digest.h"
#include "engine/HttpClient.h"

namespace test_support {

// Records every attempt and answers each on a later frame, through the world's queue: the attempt
// stays open for `pollsBeforeAnswer` polls of the client (one poll a frame), and is answered at the
// next one, in the frame whose drain then runs its callback. The answer comes from `server` when
// set, else from the front of `script`, else it is `otherwise`.
class FakeHttpClient final : public engine::HttpClient {
 public:
  using engine::HttpClient::HttpClient;

  std::vector<engine::HttpRequest> sent;  // every attempt, resends included

  std::function<engine::HttpResponse(const engine::HttpRequest&)> server;
  std::deque<engine::HttpResponse> script;
  engine::HttpResponse otherwise = engine::HttpResponse::failed(engine::HttpOutcome::Error, "no network");
  int pollsBeforeAnswer = 0;

  // The URLs of the attempts, in order.
  std::vector<std::string> urls() const {
    std::vector<std::string> out;
    for (const engine::HttpRequest& r : sent) out.push_back(r.url);
    return out;
  }
  std::size_t open() const { return pending_.size(); }

  void poll() override {
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->pollsLeft-- <= 0) {
        due.push_back(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (Pending& p : due) p.ending(std::move(p.response));
  }

 protected:
  void transmit(const engine::HttpRequest& request, engine::HttpEnding ending) override {
    sent.push_back(request);
    engine::HttpResponse response;
    if (server) {
      response = server(request);
    } else if (!script.empty()) {
      response = std::move(script.front());
      script.pop_front();
    } else {
      response = otherwise;
    }
    pending_.push_back({std::move(ending), std::move(response), pollsBeforeAnswer});
  }

 private:
  struct Pending {
    engine::HttpEnding ending;
    engine::HttpResponse response;
    int pollsLeft;
  };
  std::deque<Pending> pending_;
};

// "md5(" + the bytes + ")": a signature made with it spells out how it was composed.
class BracketDigest final : public engine::Digest {
 public:
  std::optional<std::string> md5Hex(std::string_view bytes) const override { return "md5(" + std::string(bytes) + ")"; }
};

inline engine::HttpResponse reply(std::string body, int status = 200) {
  return engine::HttpResponse::finished(status, std::move(body));
}
inline engine::HttpResponse transportError(std::string why = "no network") {
  return engine::HttpResponse::failed(engine::HttpOutcome::Error, std::move(why));
}

}  // namespace test_support
