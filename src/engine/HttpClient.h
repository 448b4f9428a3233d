#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FormField.h"
#include "engine/MainThreadQueue.h"
#include "engine/Service.h"

namespace engine {

enum class HttpMethod { Get, Post };

// A request as the game makes it. A POST sends its form fields as an HTML form
// (application/x-www-form-urlencoded), in the order given; a GET sends none.
struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<FormField> form;
  // Headers of the request's own besides the client's, such as a bearer token's "Authorization".
  std::vector<FormField> headers;
  // How long connecting may take, and the whole exchange; nothing leaves the client's own limits.
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::optional<std::chrono::milliseconds> timeout;

  static HttpRequest get(std::string url);
  static HttpRequest post(std::string url, std::vector<FormField> form);
};

// How one attempt of a request ended.
enum class HttpOutcome {
  Finished,         // a reply arrived, whatever its status code
  Error,            // the transport failed: no network, unknown host, refused certificate, ...
  Aborted,          // given up before the end, as when the client shuts down
  ConnectTimedOut,  // no connection within the connect limit
  TimedOut,         // connected, but the reply did not come within the limit
};

const char* toString(HttpOutcome outcome);

// What the transport learnt of one attempt.
struct HttpResponse {
  HttpOutcome outcome = HttpOutcome::Error;
  int status = 0;      // Finished: the HTTP status code
  std::string body;    // Finished: the reply's body
  std::string error;   // any other outcome: what went wrong, for the log

  static HttpResponse finished(int status, std::string body);
  static HttpResponse failed(HttpOutcome outcome, std::string error);
};

class HttpClient;
class HttpReply;
using HttpCallback = std::function<void(const HttpReply&)>;

namespace detail {
// A request with its callback and owner, shared by its attempts.
struct HttpCall {
  HttpRequest request;
  HttpCallback done;
  Owner owner;
};
}  // namespace detail

// What a request's callback receives at the end of each attempt.
class HttpReply {
 public:
  HttpResponse response;
  // How many times the request had been sent again before this attempt: 0 for the first.
  int resends = 0;

  const HttpRequest& request() const { return call_->request; }

 private:
  friend class HttpClient;
  friend class HttpEnding;
  HttpReply(std::shared_ptr<const detail::HttpCall> call, HttpResponse r, int sentAgain)
      : response(std::move(r)), resends(sentAgain), call_(std::move(call)) {}
  std::shared_ptr<const detail::HttpCall> call_;
};

// The transport's end of one attempt: reports how it ended, once, from any thread. The report is
// posted on the main-thread queue, so the callback runs at a drain, never inside the call that
// reports. An ending destroyed unreported reports Aborted, so every attempt ends exactly once.
class HttpEnding {
 public:
  HttpEnding(HttpEnding&& other) noexcept;
  // The ending assigned over, if unreported, reports Aborted.
  HttpEnding& operator=(HttpEnding&& other);
  HttpEnding(const HttpEnding&) = delete;
  ~HttpEnding();

  void operator()(HttpResponse response);
  bool reported() const { return call_ == nullptr; }

 private:
  friend class HttpClient;
  HttpEnding(MainThreadQueue& queue, std::shared_ptr<const detail::HttpCall> call, int resends,
             std::shared_ptr<std::atomic<std::size_t>> inFlight)
      : queue_(&queue), call_(std::move(call)), resends_(resends), inFlight_(std::move(inFlight)) {}
  void abandon();

  MainThreadQueue* queue_;
  std::shared_ptr<const detail::HttpCall> call_;
  int resends_;
  std::shared_ptr<std::atomic<std::size_t>> inFlight_;  // the client's count of unreported attempts
};

// Asynchronous HTTP for the game. The game sends and re-sends; an implementation (in services/)
// only moves bytes, in transmit() and poll(), and reports each attempt's end through its
// HttpEnding. Callbacks run on the main thread when the world drains its queue, never inside
// send(): at the earliest in the frame after the one that sent.
class HttpClient : public Service {
 public:
  explicit HttpClient(MainThreadQueue& completions) : completions_(&completions) {}

  // Starts a request; `done` runs at the end of each of its attempts, unless `owner` is gone by then.
  void send(HttpRequest request, HttpCallback done, Owner owner = {});
  // Sends the request of an ended attempt again as it was (URL, fields, limits), to the same
  // callback and owner; that attempt's reply counts one more resend.
  void resend(const HttpReply& ended);

  MainThreadQueue& completions() const { return *completions_; }

  // Attempts sent whose end has not been reported yet (a reported end may still wait in the queue
  // for its callback). A driver that waits for replies between frames, as the simulator does,
  // asks this and may call poll() meanwhile, on the main thread, to move the transfers on.
  std::size_t inFlight() const { return inFlight_->load(); }

 protected:
  // Sends one attempt. Called on the main thread, inside send() or resend().
  virtual void transmit(const HttpRequest& request, HttpEnding ending) = 0;

 private:
  void start(std::shared_ptr<const detail::HttpCall> call, int resends);

  MainThreadQueue* completions_;
  // Shared with the endings, which may outlive the client or report from other threads.
  std::shared_ptr<std::atomic<std::size_t>> inFlight_ = std::make_shared<std::atomic<std::size_t>>(0);
};

// The client of a world with no network: every attempt ends as a transport Error "no network" at
// the next drain, so game code takes its failure path headless.
class OfflineHttpClient final : public HttpClient {
 public:
  using HttpClient::HttpClient;

 protected:
  void transmit(const HttpRequest& request, HttpEnding ending) override;
};

}  // namespace engine
