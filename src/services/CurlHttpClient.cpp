/*
 * Turns each request into a heap-allocated Transfer that owns its easy handle, and keeps it in a
 * map under that handle while libcurl works on it. transmit() sets the handle up and adds it to
 * the multi handle, poll() drives the transfers and collects the finished ones, and abortAll()
 * ends what is left. An attempt's ending is called either by transmit(), before the Transfer
 * enters the map, or after take() has removed it from libcurl and the map. When libcurl cannot
 * make a multi handle, transmit() fails every request and poll() does nothing.
 */
#include "services/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>

#include "engine/Log.h"

namespace services {

using engine::HttpOutcome;
using engine::HttpResponse;

namespace {

// The flag is spent even when the initialisation fails, because the lambda returns normally: the
// failure is logged once and not tried again.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
      engine::log::error(std::string("http: libcurl did not initialise: ") + curl_easy_strerror(rc));
  });
}

// A limit of 0 or less becomes 1, 30000 stays 30000, and a count too large for a long becomes
// LONG_MAX instead of wrapping in the cast.
long milliseconds(std::chrono::milliseconds limit) {
  // 0 means "no limit" to libcurl: the shortest limit there is is 1 ms.
  return static_cast<long>(std::clamp<long long>(limit.count(), 1, LONG_MAX));
}

// The URL as the log shows it: without its query, which may carry what is not the log's business.
std::string forLog(const engine::HttpRequest& request) {
  // Cuts at the first '?' or '#', so "host/a?b=c" is logged as "host/a". Without either,
  // find_first_of gives npos and substr keeps the whole URL.
  const std::string url = request.url.substr(0, request.url.find_first_of("?#"));
  return std::string(request.method == engine::HttpMethod::Post ? "POST " : "GET ") + url;
}

}  // namespace

// One attempt. libcurl holds raw pointers to this object and to its errorText, so it stays at one
// heap address and cannot be copied; only the unique_ptr to it moves.
struct CurlHttpClient::Transfer {
  explicit Transfer(engine::HttpEnding e) : ending(std::move(e)) {}
  ~Transfer() {
    // The easy handle goes before the header list, since libcurl keeps a pointer to the list and
    // does not copy it.
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // libcurl's write callback, called for each piece of the body during curl_multi_perform.
  // Returning anything but the piece's size makes libcurl end the transfer.
  static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    // Tested before the append, so the body never grows past maxBody. A body of exactly maxBody
    // bytes is taken; one byte more is refused, and the flag lets poll() tell this write error
    // from others.
    if (t.body.size() + n > t.maxBody) {
      t.bodyTooLarge = true;
      return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    t.body.append(data, n);
    return n;
  }

  CURL* easy = nullptr;
  engine::HttpEnding ending;
  std::string target;  // for the log
  std::string body;
  std::size_t maxBody = 0;
  bool bodyTooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;  // the request's own headers, with the client's
};

// The libcurl side of the client: the multi handle, the attempts under way, and a header list
// shared by the requests that bring no headers of their own.
struct CurlHttpClient::Multi {
  Multi() : handle(curl_multi_init()) {
    // A POST of any size is sent at once, without first asking the server whether it wants it.
    headers = curl_slist_append(nullptr, "Expect:");
  }
  ~Multi() {
    transfers.clear();  // every easy handle was removed from the multi handle before
    // The easy handles were cleaned up just above, and the shared header list goes last because
    // those handles may point to it.
    if (handle != nullptr) curl_multi_cleanup(handle);
    curl_slist_free_all(headers);
  }
  Multi(const Multi&) = delete;
  Multi& operator=(const Multi&) = delete;

  // Takes the transfer out of libcurl and out of the client.
  std::unique_ptr<Transfer> take(CURL* easy) {
    const auto it = transfers.find(easy);
    // A handle that is not in the map gives null, which poll() skips.
    if (it == transfers.end()) return nullptr;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    curl_multi_remove_handle(handle, easy);
    return t;
  }

  CURLM* handle;
  curl_slist* headers = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
};

CurlHttpClient::CurlHttpClient(engine::MainThreadQueue& completions) : CurlHttpClient(completions, Options{}) {}

CurlHttpClient::CurlHttpClient(engine::MainThreadQueue& completions, Options options)
    : HttpClient(completions), options_(std::move(options)) {
  initialiseCurlOnce();
  // Made even when libcurl gives no handle, so that inFlight() and abortAll() can use multi_
  // without a null check.
  multi_ = std::make_unique<Multi>();
  if (multi_->handle == nullptr) engine::log::error("http: libcurl could not make a multi handle; every request fails");
}

CurlHttpClient::~CurlHttpClient() { abortAll("the HTTP client shut down"); }

std::size_t CurlHttpClient::inFlight() const { return multi_->transfers.size(); }

void CurlHttpClient::cancelAll() { abortAll("the request was cancelled"); }

void CurlHttpClient::abortAll(const char* why) {
  while (!multi_->transfers.empty()) {
    // Taken out of the map before its ending is called, so each round shortens the map and the
    // loop ends.
    std::unique_ptr<Transfer> t = multi_->take(multi_->transfers.begin()->first);
    engine::log::debug("http: " + t->target + " aborted");
    t->ending(HttpResponse::failed(HttpOutcome::Aborted, why));
  }
}

// Sets up an easy handle and adds it to the multi handle; the network work itself is left to
// poll(). On each early return the local Transfer frees the easy handle, which is not yet in the
// multi handle.
void CurlHttpClient::transmit(const engine::HttpRequest& request, engine::HttpEnding ending) {
  auto t = std::make_unique<Transfer>(std::move(ending));
  t->target = forLog(request);
  t->maxBody = options_.maxBodyBytes;
  if (multi_->handle == nullptr || (t->easy = curl_easy_init()) == nullptr) {
    t->ending(HttpResponse::failed(HttpOutcome::Error, "libcurl could not start a transfer"));
    return;
  }
  CURL* e = t->easy;
  CURLcode rc = CURLE_OK;
  // Keeps the first failure. Later options are still set, but a later success cannot hide the
  // error that is checked before the request is added.
  const auto set = [&rc](CURLcode result) {
    if (rc == CURLE_OK) rc = result;
  };
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText));
  set(curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeout.value_or(options_.connectTimeout))));
  set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, milliseconds(request.timeout.value_or(options_.timeout))));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!options_.caFile.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str()));
  set(curl_easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str()));
  // Requests without headers share the client's list; the others build their own, which the
  // Transfer must keep until its handle is cleaned up.
  if (request.headers.empty()) {
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, multi_->headers));
  } else {
    t->headers = curl_slist_append(nullptr, "Expect:");
    for (const engine::FormField& h : request.headers) {
      // A line break would start a header or a request of its own.
      if (h.name.empty() || (h.name + h.value).find_first_of("\r\n") != std::string::npos) set(CURLE_BAD_FUNCTION_ARGUMENT);
      const std::string line = h.name + ": " + h.value;
      // On failure curl_slist_append returns null and leaves the old list as it was, so t->headers
      // keeps pointing to it and it is still freed.
      if (curl_slist* more = curl_slist_append(t->headers, line.c_str())) t->headers = more;
      else set(CURLE_OUT_OF_MEMORY);
    }
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers));
  }
  if (request.method == engine::HttpMethod::Post) {
    std::string fields;
    for (const engine::FormField& f : request.form) {
      // The length is passed so that a zero byte inside a text is encoded too. A field "a b" with
      // the value "1&2" becomes "a%20b=1%262", so the '&' cannot be taken for a separator.
      char* name = curl_easy_escape(e, f.name.data(), static_cast<int>(f.name.size()));
      char* value = curl_easy_escape(e, f.value.data(), static_cast<int>(f.value.size()));
      if (name == nullptr || value == nullptr) set(CURLE_OUT_OF_MEMORY);
      if (!fields.empty()) fields += '&';
      if (name != nullptr) fields += name;
      fields += '=';
      if (value != nullptr) fields += value;
      // curl_free accepts null, so both are released even when one of the two could not be made.
      curl_free(name);
      curl_free(value);
    }
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    // The size first, so that COPYPOSTFIELDS copies that many bytes.
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(fields.size())));
    set(curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, fields.c_str()));
  } else {
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  }
  if (rc != CURLE_OK) {
    t->ending(HttpResponse::failed(HttpOutcome::Error, std::string("the request cannot be made: ") + curl_easy_strerror(rc)));
    return;
  }
  if (const CURLMcode mc = curl_multi_add_handle(multi_->handle, e); mc != CURLM_OK) {
    t->ending(HttpResponse::failed(HttpOutcome::Error, std::string("the request cannot be sent: ") + curl_multi_strerror(mc)));
    return;
  }
  // Logged before the next line moves t away and leaves it null.
  engine::log::debug("http: " + t->target + " sent");
  multi_->transfers.emplace(e, std::move(t));
}

void CurlHttpClient::poll() {
  if (multi_->handle == nullptr || multi_->transfers.empty()) return;
  int running = 0;
  // An error here is only logged: transfers that have ended are still collected below.
  if (const CURLMcode mc = curl_multi_perform(multi_->handle, &running); mc != CURLM_OK)
    engine::log::warning(std::string("http: libcurl: ") + curl_multi_strerror(mc));
  int waiting = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_->handle, &waiting)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode result = message->data.result;  // the message is gone once its handle is removed
    std::unique_ptr<Transfer> t = multi_->take(message->easy_handle);
    if (!t) continue;

    HttpResponse response;
    if (result == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      // Any status counts as Finished, 404 and 500 included; judging it is left to the caller.
      response = HttpResponse::finished(static_cast<int>(status), std::move(t->body));
    } else {
      // errorText holds libcurl's detailed message when it wrote one; otherwise the general text
      // for the code is used.
      std::string why = t->errorText[0] != '\0' ? std::string(t->errorText) : std::string(curl_easy_strerror(result));
      HttpOutcome outcome = HttpOutcome::Error;
      if (result == CURLE_OPERATION_TIMEDOUT) {
        // Connected means that the request could go out: past the TCP connection and the TLS
        // handshake, which libcurl's connect limit covers too.
        curl_off_t pretransfer = 0;
        long requestBytes = 0;
        curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        curl_easy_getinfo(t->easy, CURLINFO_REQUEST_SIZE, &requestBytes);
        // Either value above zero shows that the request could go out. With both at 0 the time ran
        // out while still connecting, even if it was the whole limit that expired.
        outcome = pretransfer > 0 || requestBytes > 0 ? HttpOutcome::TimedOut : HttpOutcome::ConnectTimedOut;
      } else if (result == CURLE_WRITE_ERROR && t->bodyTooLarge) {
        why = "the reply is longer than " + std::to_string(t->maxBody) + " bytes";
      }
      response = HttpResponse::failed(outcome, std::move(why));
    }
    engine::log::debug("http: " + t->target + " ended " + engine::toString(response.outcome) +
                       (response.outcome == HttpOutcome::Finished
                            ? " " + std::to_string(response.status) + ", " + std::to_string(response.body.size()) + " bytes"
                            : ": " + response.error));
    // Called last, when the transfer has left the map, so inFlight() no longer counts it.
    t->ending(std::move(response));
  }
}

}  // namespace services
