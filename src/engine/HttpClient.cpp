/*
 * Carries each HTTP attempt from send() or resend() to its callback. start() counts the attempt
 * and hands transmit() an ending; reporting through that ending queues the reply, and the callback
 * runs when the queue drains. Attempts of one request share a single call record.
 */
#include "engine/HttpClient.h"

namespace engine {

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.method = HttpMethod::Get;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::post(std::string url, std::vector<FormField> form) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.form = std::move(form);
  return r;
}

const char* toString(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::Finished: return "Finished";
    case HttpOutcome::Error: return "Error";
    case HttpOutcome::Aborted: return "Aborted";
    case HttpOutcome::ConnectTimedOut: return "ConnectTimedOut";
    case HttpOutcome::TimedOut: return "TimedOut";
  }
  return "?";
}

HttpResponse HttpResponse::finished(int status, std::string body) {
  HttpResponse r;
  r.outcome = HttpOutcome::Finished;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HttpResponse HttpResponse::failed(HttpOutcome outcome, std::string error) {
  HttpResponse r;
  r.outcome = outcome;
  r.error = std::move(error);
  return r;
}

// The move leaves the source's call_ null, so its destructor reports nothing.
HttpEnding::HttpEnding(HttpEnding&& other) noexcept
    : queue_(other.queue_), call_(std::move(other.call_)), resends_(other.resends_), inFlight_(std::move(other.inFlight_)) {}

HttpEnding& HttpEnding::operator=(HttpEnding&& other) {
  if (this == &other) return *this;
  // Must come before the fields are overwritten, or the old attempt would never end and its count
  // would stay raised.
  abandon();
  queue_ = other.queue_;
  call_ = std::move(other.call_);
  resends_ = other.resends_;
  inFlight_ = std::move(other.inFlight_);
  return *this;
}

HttpEnding::~HttpEnding() { abandon(); }

void HttpEnding::abandon() {
  if (call_) (*this)(HttpResponse::failed(HttpOutcome::Aborted, "the request was dropped before it ended"));
}

void HttpEnding::operator()(HttpResponse response) {
  // Null once reported or moved from, so a repeated report neither posts again nor lowers the
  // count twice.
  if (!call_) return;
  // The call record moves into the queue, so its callback is destroyed on the main thread even
  // when the transport reports from a thread of its own.
  Owner owner = call_->owner;
  queue_->post(std::move(owner), [call = std::move(call_), resends = resends_, r = std::move(response)]() mutable {
    const HttpReply reply(call, std::move(r), resends);
    if (call->done) call->done(reply);
  });
  call_ = nullptr;
  // Lowered after posting, so whoever sees the count reach zero finds the reply already queued.
  if (inFlight_) inFlight_->fetch_sub(1);
}

void HttpClient::send(HttpRequest request, HttpCallback done, Owner owner) {
  start(std::make_shared<const detail::HttpCall>(detail::HttpCall{std::move(request), std::move(done), std::move(owner)}), 0);
}

void HttpClient::resend(const HttpReply& ended) { start(ended.call_, ended.resends + 1); }

void HttpClient::start(std::shared_ptr<const detail::HttpCall> call, int resends) {
  // It also keeps the request reachable while call is moved from in the same argument list, whose
  // evaluation order is not fixed.
  const std::shared_ptr<const detail::HttpCall> keep = call;  // the request outlives transmit()
  // Raised before transmit(), which may report before returning; the unsigned count would
  // otherwise wrap below zero.
  inFlight_->fetch_add(1);
  transmit(keep->request, HttpEnding(*completions_, std::move(call), resends, inFlight_));
}

void OfflineHttpClient::transmit(const HttpRequest& /*request*/, HttpEnding ending) {
  // Reports inside transmit(), so the count is back down before send() returns, while the callback
  // still waits for a drain.
  ending(HttpResponse::failed(HttpOutcome::Error, "no network"));
}

}  // namespace engine
