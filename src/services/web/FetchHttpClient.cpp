#include "services/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>

#include "services/FormBody.h"

namespace services {

namespace {

// What one attempt keeps until the page reports its end.
struct Attempt {
  engine::HttpEnding ending;
  std::string method;
  std::string body;
  double started = 0.0;
  double limitMs = 0.0;
};

void report(emscripten_fetch_t* fetch, bool succeeded) {
  std::unique_ptr<Attempt> attempt(static_cast<Attempt*>(fetch->userData));
  if (fetch->status != 0 || succeeded) {
    std::string body(fetch->data != nullptr ? fetch->data : "", static_cast<std::size_t>(fetch->numBytes));
    attempt->ending(engine::HttpResponse::finished(fetch->status, std::move(body)));
  } else if (emscripten_get_now() - attempt->started >= attempt->limitMs * 0.98) {
    attempt->ending(engine::HttpResponse::failed(engine::HttpOutcome::TimedOut, "no reply within the limit"));
  } else {
    // The browser says no more: no network, a name it cannot find, a certificate it refuses, or
    // a server that does not allow this page's origin.
    attempt->ending(engine::HttpResponse::failed(engine::HttpOutcome::Error, "the browser could not reach the server"));
  }
  emscripten_fetch_close(fetch);
}

void onSuccess(emscripten_fetch_t* fetch) { report(fetch, true); }
void onError(emscripten_fetch_t* fetch) { report(fetch, false); }

}  // namespace

void FetchHttpClient::transmit(const engine::HttpRequest& request, engine::HttpEnding ending) {
  auto attempt = std::make_unique<Attempt>(Attempt{std::move(ending), {}, {}, 0.0, 0.0});
  const bool post = request.method == engine::HttpMethod::Post;
  attempt->method = post ? "POST" : "GET";
  if (post) attempt->body = formBody(request.form);
  attempt->limitMs = static_cast<double>(request.timeout.value_or(kDefaultTimeout).count());
  attempt->started = emscripten_get_now();

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, attempt->method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.timeoutMSecs = static_cast<unsigned long>(attempt->limitMs);
  static const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
  if (post) {
    attr.requestHeaders = kFormHeaders;
    attr.requestData = attempt->body.data();
    attr.requestDataSize = attempt->body.size();
  }
  attr.onsuccess = onSuccess;
  attr.onerror = onError;
  attr.userData = attempt.get();
  // The attempt belongs to the page's callbacks from here on; they report it exactly once.
  Attempt* handedOver = attempt.release();
  if (emscripten_fetch(&attr, request.url.c_str()) == nullptr) {
    std::unique_ptr<Attempt> back(handedOver);
    back->ending(engine::HttpResponse::failed(engine::HttpOutcome::Error, "the browser refused the request"));
  }
}

}  // namespace services
