/*
 * Logs a player in to a social graph over HTTP and sends graph calls and requests to friends for
 * that player. Requests are built by graphCall() and go through send(), which drops replies once
 * the client is gone and logs the player out when the session's token is refused. Results go to
 * the game through deliver(), failures known at once included. Lambdas that may outlive the client
 * hold their own reference to state_ and check its alive flag before they touch this. The session
 * lives in state_ and can also be kept in a file for the next run.
 */
#include "services/GraphSocialClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Log.h"

namespace services {

using engine::AppRequestResult;
using engine::FormField;
using engine::GraphResult;
using engine::HttpOutcome;
using engine::HttpReply;
using engine::HttpRequest;
using engine::SocialLoginResult;
using nlohmann::json;

namespace {

// The reply's JSON object, or nothing.
std::optional<json> objectOf(const std::string& body) {
  // Parsed without exceptions, so an empty body, an HTML page or a JSON list all give nothing.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A missing key and a value that is not a string both give "", so an id sent as the number 42
// counts as absent. Callers test for empty.
std::string textAt(const json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Why the exchange failed, empty when the graph answered with success: the transport's failure, or
// the graph's own error message ({"error":{"message":...}}), or the status.
std::string failureOf(const HttpReply& reply) {
  const engine::HttpResponse& r = reply.response;
  if (r.outcome != HttpOutcome::Finished)
    return std::string("the social network did not answer (") + engine::toString(r.outcome) + ": " + r.error + ")";
  // Only the status decides success; the body of a 2xx reply is not looked at here.
  if (r.status >= 200 && r.status < 300) return {};
  if (const auto j = objectOf(r.body)) {
    if (const auto e = j->find("error"); e != j->end() && e->is_object()) {
      // A 400 whose error object holds the message "bad" gives "bad"; a 503 with an HTML body
      // falls through to the text with the status.
      const std::string message = textAt(*e, "message");
      if (!message.empty()) return message;
    }
  }
  return "the social network answered HTTP " + std::to_string(r.status);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  // The comma goes in only when there is text before it: "a" and "b" give "a,b", and an empty list
  // gives "".
  for (const std::string& p : parts) text += (text.empty() ? "" : ",") + p;
  return text;
}

// None gives an empty name; sendAppRequest() leaves the action out of the form in that case.
const char* actionName(engine::AppRequest::Action action) {
  switch (action) {
    case engine::AppRequest::Action::Send: return "send";
    case engine::AppRequest::Action::AskFor: return "askfor";
    case engine::AppRequest::Action::None: break;
  }
  return "";
}

}  // namespace

// Joins the fields into a query text for graphCall(): a field "fields" with the value "id,name"
// becomes "fields=id%2Cname". Fields without a name are left out, and a space becomes "%20", not
// "+".
std::string encodeFields(const std::vector<FormField>& fields) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto encode = [](const std::string& text) {
    std::string out;
    for (const char ch : text) {
      // Unsigned, so that the shift and the mask give indexes from 0 to 15 for bytes above 127
      // too.
      const auto c = static_cast<unsigned char>(ch);
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.' || c == '~') {
        out += ch;
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
      }
    }
    return out;
  };
  std::string text;
  for (const FormField& f : fields) {
    if (f.name.empty()) continue;
    if (!text.empty()) text += '&';
    text += encode(f.name) + "=" + encode(f.value);
  }
  return text;
}

// --- scripted dialogs --------------------------------------------------------------------------

void ScriptedSocialDialogs::logIn(std::function<void(std::optional<std::string>)> done) {
  ++loginsShown;
  // Answers inside the call, before logIn() returns, so callers must have everything ready before
  // they show the dialog.
  done(userName);
}

void ScriptedSocialDialogs::pickFriends(const std::string& /*title*/, const std::string& /*message*/,
                                        const std::vector<SocialFriend>& friends,
                                        std::function<void(std::optional<std::vector<std::string>>)> done) {
  // Recorded before the choice is made, so a picker that is then cancelled is in the list as well.
  pickersShown.push_back(friends);
  if (!pick) {
    done(std::nullopt);
    return;
  }
  // An entry of pick may be a friend's name or id. The ids come out in the order of friends, each
  // friend once even if both match, and entries that match nobody are ignored.
  std::vector<std::string> chosen;
  for (const SocialFriend& f : friends)
    if (std::find(pick->begin(), pick->end(), f.name) != pick->end() ||
        std::find(pick->begin(), pick->end(), f.id) != pick->end())
      chosen.push_back(f.id);
  done(chosen);
}

// --- the client --------------------------------------------------------------------------------

GraphSocialClient::GraphSocialClient(engine::MainThreadQueue& completions, std::unique_ptr<engine::HttpClient> transport,
                                     std::shared_ptr<SocialDialogs> dialogs, Options options)
    : SocialClient(completions), transport_(std::move(transport)), dialogs_(std::move(dialogs)), options_(std::move(options)) {
  // The transport's replies and this client's own deliveries change the same state without a lock,
  // so both must run from one queue.
  if (!transport_ || &transport_->completions() != &completions)
    throw std::invalid_argument("GraphSocialClient: the transport must answer on the client's queue");
  // A configured access token takes precedence: the file is not read then.
  if (options_.accessToken.empty() && !options_.sessionFile.empty()) {
    // The session of an earlier run, when there is one that reads; the network tells later
    // whether it still holds (an expired token fails the calls, and the player logs in again).
    std::ifstream in(options_.sessionFile, std::ios::binary);
    // When the file cannot be opened the text stays empty, objectOf() finds no object, and the
    // client starts logged out.
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // A session of another network is not this one's: its token goes to nobody else.
    if (const auto j = objectOf(text.str()); j && textAt(*j, "graphUrl") == options_.graphUrl) {
      engine::SocialToken t{textAt(*j, "userId"), textAt(*j, "token"), {}};
      if (const auto p = j->find("permissions"); p != j->end() && p->is_array())
        for (const json& granted : *p)
          if (granted.is_string()) t.permissions.push_back(granted.get<std::string>());
      // Half a session is worth nothing: without both the user and the token the client starts
      // logged out. Missing permissions do not matter here.
      if (!t.userId.empty() && !t.token.empty()) state_->session = std::move(t);
    }
  }
}

// Runs before the members are destroyed, so replies and dialog answers that arrive later see the
// flag through their own reference to the state and stop there.
GraphSocialClient::~GraphSocialClient() { state_->alive = false; }

// Does nothing without a file name or a session. A failure is only logged, and the session goes on
// in memory for this run.
void GraphSocialClient::keepSession() const {
  if (options_.sessionFile.empty() || !state_->session) return;
  const engine::SocialToken& t = *state_->session;
  const std::string text =
      json{{"graphUrl", options_.graphUrl}, {"userId", t.userId}, {"token", t.token}, {"permissions", t.permissions}}.dump();
  // Written whole under another name, readable by the user alone, then put in place.
  const std::string temporary = options_.sessionFile.string() + ".new";
  ::unlink(temporary.c_str());
  // O_EXCL refuses a name that exists, so the file is a new one with mode 0600 and not an old one
  // with wider permissions; that is why any leftover is unlinked first.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // A short write counts as a failure, so a cut-off text never replaces the kept session.
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close() stands first in the condition so that the descriptor is closed even when the write
  // failed; its own error counts as a failure too.
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  // rename() replaces the old file in one step, so a reader finds either the old session or the
  // new one, whole.
  if (!ok || std::rename(temporary.c_str(), options_.sessionFile.c_str()) != 0) {
    ::unlink(temporary.c_str());
    engine::log::warning("social: the session cannot be kept in " + options_.sessionFile.string());
  }
}

// Forgets the session in memory and on disk; otherwise the next run would read it back.
void GraphSocialClient::logOut() {
  state_->session.reset();
  if (!options_.sessionFile.empty()) ::unlink(options_.sessionFile.c_str());
}

void GraphSocialClient::poll() { transport_->poll(); }

std::size_t GraphSocialClient::inFlight() const { return transport_->inFlight(); }

// Builds a call without sending it: a POST carries the fields as its form, a GET in its query. An
// empty token adds no Authorization header, as for the login itself.
HttpRequest GraphSocialClient::graphCall(const std::string& path, bool post, const std::vector<FormField>& fields,
                                         const std::string& token) const {
  // The two parts are joined with nothing between them, so graphUrl has to end in '/' itself;
  // "/me" and "me" then give the same URL.
  std::string url = options_.graphUrl + (path.starts_with('/') ? path.substr(1) : path);
  HttpRequest r;
  if (post) {
    std::vector<FormField> form;
    // Drops fields without a name, as encodeFields() does for a GET.
    for (const FormField& f : fields)
      if (!f.name.empty()) form.push_back(f);
    r = HttpRequest::post(std::move(url), std::move(form));
  } else {
    const std::string query = encodeFields(fields);
    r = HttpRequest::get(query.empty() ? url : url + "?" + query);
  }
  // The token travels in a header and not in the URL, which keeps it out of anything that shows
  // the URL.
  if (!token.empty()) r.headers.push_back({"Authorization", "Bearer " + token});
  r.connectTimeout = options_.connectTimeout;
  r.timeout = options_.timeout;
  return r;
}

void GraphSocialClient::send(HttpRequest request, Answer answer) {
  // The answer is dropped once this client is gone: what it would reach went with it.
  transport_->send(std::move(request), [this, state = state_, answer = std::move(answer)](const HttpReply& reply) {
    // Must come first: once the client is gone, this is dangling and only the captured state can
    // be read.
    if (!state->alive) return;
    // The network no longer takes the session's token (it expired, or was revoked): the player is
    // logged out, and a kept session goes too.
    if (reply.response.outcome == HttpOutcome::Finished && reply.response.status == 401 && state->session &&
        options_.accessToken.empty()) {
      // Compares the token that the request carried with the present one, so a late 401 for an
      // earlier session does not end a newer one.
      for (const FormField& h : reply.request().headers)
        if (h.name == "Authorization" && h.value == "Bearer " + state->session->token) {
          engine::log::info("social: the session is no longer valid; logged out");
          // Done before answer() runs, so the caller's handler already finds the player logged
          // out.
          logOut();
          // Needed: logOut() has emptied the session, and another round of the loop would read its
          // token.
          break;
        }
    }
    answer(reply);
  });
}

// Passes on the opposite of shown: the game's callback gets false when a dialog opens and true
// when it closes.
void GraphSocialClient::showDialog(bool shown) {
  // The game is covered while the dialog shows; the callback runs at the next drain.
  if (!state_->hidden) return;
  deliver({}, [state = state_, gameShown = !shown] {
    if (state->hidden) state->hidden(gameShown);
  });
}

void GraphSocialClient::initialise(std::function<void()> initialised, std::function<void(bool)> hidden,
                                   engine::Owner owner) {
  // Stored at once, while the initialised flag and the callback wait for the delivery below.
  state_->hidden = std::move(hidden);
  const bool usable = !options_.graphUrl.empty();
  if (!usable) engine::log::warning("social: no graph URL; the social network is not initialised");
  deliver({}, [state = state_, usable, done = std::move(initialised), owner = std::move(owner)] {
    state->initialised = usable;
    // The owner guards only the callback: the flag above is set even if the owner has gone. The
    // callback also runs when there is no graph URL, so whoever waits for it is not left waiting.
    if (done && !owner.gone()) done();
  });
}

// Reports the start of the app for a logged-in player. Nothing in the game waits for it, so a
// failure is only logged.
void GraphSocialClient::activateApp() {
  if (!state_->session) return;
  send(graphCall("me/activities", true, {{"event", "MOBILE_APP_ACTIVATE"}}, state_->session->token),
       [](const HttpReply& reply) {
         if (const std::string why = failureOf(reply); !why.empty()) engine::log::warning("social: activation: " + why);
       });
}

// Gets a session in one of two ways: a configured access token is checked with the network,
// without a dialog; otherwise the player gives a name and the network hands out a token. Both end
// in finish(), and readPermissions matters only for the second.
void GraphSocialClient::logIn(std::vector<std::string> readPermissions, std::function<void(const SocialLoginResult&)> done,
                              engine::Owner owner) {
  // Stores a granted session before the callback is queued, so the callback can already make calls
  // with it. A failed or cancelled login leaves an earlier session in place.
  auto finish = [this, done = std::move(done), owner](SocialLoginResult result) {
    if (result.outcome == SocialLoginResult::Outcome::Granted) {
      state_->session = result.token;
      // A configured token is not written to the file; it comes with the options each time.
      if (options_.accessToken.empty()) keepSession();
    }
    if (!done) return;
    deliver(owner, [done, result = std::move(result)] { done(result); });
  };
  auto failed = [](std::string why) {
    SocialLoginResult r;
    r.outcome = SocialLoginResult::Outcome::Failed;
    r.error = std::move(why);
    return r;
  };

  if (!options_.accessToken.empty()) {
    // A session the network handed out already: whose it is, and what it may do.
    const std::string token = options_.accessToken;
    // Two calls in a row: the first tells whose token it is, and the second starts from its reply,
    // because the session needs that id.
    send(graphCall("me", false, {{"fields", "id,name"}}, token), [this, token, finish, failed](const HttpReply& me) {
      if (std::string why = failureOf(me); !why.empty()) return finish(failed(std::move(why)));
      const auto j = objectOf(me.response.body);
      const std::string id = j ? textAt(*j, "id") : std::string();
      if (id.empty()) return finish(failed("the social network named no user"));
      send(graphCall("me/permissions", false, {}, token), [token, id, finish, failed](const HttpReply& perms) {
        if (std::string why = failureOf(perms); !why.empty()) return finish(failed(std::move(why)));
        SocialLoginResult r;
        r.outcome = SocialLoginResult::Outcome::Granted;
        r.token = {id, token, {}};
        // Only entries with the status "granted" are taken, so a permission the player declined is
        // left out. A reply without a list still logs in, with no permissions.
        if (const auto list = objectOf(perms.response.body); list && list->contains("data") && (*list)["data"].is_array())
          for (const json& p : (*list)["data"])
            if (p.is_object() && textAt(p, "status") == "granted") r.token.permissions.push_back(textAt(p, "permission"));
        finish(std::move(r));
      });
    });
    return;
  }

  // Queued before the dialog opens, because a dialog may answer inside the call; the other way
  // round, the game would hear of the closing first.
  showDialog(true);
  dialogs_->logIn([this, state = state_, scope = joined(readPermissions), finish, failed](std::optional<std::string> name) {
    // The dialog can stay open longer than the client lives.
    if (!state->alive) return;
    showDialog(false);
    // No name means that the player closed the dialog, which is reported as cancelled and not as a
    // failure.
    if (!name) {
      SocialLoginResult r;
      r.outcome = SocialLoginResult::Outcome::Cancelled;
      return finish(std::move(r));
    }
    // Sent without a token, so a 401 to this call cannot match the present session in send() and
    // end it.
    send(graphCall("login", true, {{"name", *name}, {"scope", scope}}, {}), [finish, failed](const HttpReply& reply) {
      if (std::string why = failureOf(reply); !why.empty()) return finish(failed(std::move(why)));
      const auto j = objectOf(reply.response.body);
      SocialLoginResult r;
      r.outcome = SocialLoginResult::Outcome::Granted;
      if (j) {
        r.token.userId = textAt(*j, "user_id");
        r.token.token = textAt(*j, "access_token");
        if (const auto p = j->find("permissions"); p != j->end() && p->is_array())
          for (const json& granted : *p)
            if (granted.is_string()) r.token.permissions.push_back(granted.get<std::string>());
      }
      // Also catches a 2xx reply that is no JSON object, since both texts are still empty then.
      if (r.token.userId.empty() || r.token.token.empty()) return finish(failed("the login answered no session"));
      finish(std::move(r));
    });
  });
}

// Passes a call of the game on to the graph with the session's token. The result holds the error
// text, empty on success, and the raw body, which is passed on after a failure too.
void GraphSocialClient::graphRequest(engine::GraphRequest request, std::function<void(const GraphResult&)> done,
                                     engine::Owner owner) {
  auto answer = [this, done = std::move(done), owner](GraphResult result) {
    if (!done) return;
    deliver(owner, [done, result = std::move(result)] { done(result); });
  };
  if (!state_->session) return answer(GraphResult{kNotLoggedIn, {}});
  std::vector<FormField> fields = std::move(request.form);
  // A deletion goes out as a POST with the extra field method=delete; any other method becomes a
  // GET with its fields in the query.
  const bool remove = request.method == engine::GraphMethod::Delete;
  if (remove) fields.push_back({"method", "delete"});
  send(graphCall(request.path, remove, fields, state_->session->token), [answer](const HttpReply& reply) {
    answer(GraphResult{failureOf(reply), reply.response.body});
  });
}

// Sends a request to friends. Given recipients are used as they are; otherwise the friends list is
// fetched, the player picks from it, and the chosen ids go to sendAppRequest().
void GraphSocialClient::appRequest(engine::AppRequest request, std::function<void(const AppRequestResult&)> done,
                                   engine::Owner owner) {
  // Takes a copy of done, because done itself is moved further on in both branches below.
  auto answer = [this, done, owner](AppRequestResult result) {
    if (!done) return;
    deliver(owner, [done, result = std::move(result)] { done(result); });
  };
  if (!state_->session) {
    AppRequestResult r;
    r.error = kNotLoggedIn;
    return answer(std::move(r));
  }
  if (!request.recipients.empty()) {
    // Copied first, since request is moved in the same call that takes the list.
    std::vector<std::string> to = request.recipients;
    sendAppRequest(std::move(request), std::move(to), std::move(done), std::move(owner));
    return;
  }
  // The player picks among the friends.
  send(graphCall("me/friends", false, {}, state_->session->token),
       [this, request = std::move(request), done = std::move(done), owner, answer](const HttpReply& reply) {
         // A failed friends list ends the request before any dialog is shown.
         if (std::string why = failureOf(reply); !why.empty()) {
           AppRequestResult r;
           r.error = std::move(why);
           return answer(std::move(r));
         }
         std::vector<SocialFriend> friends;
         if (const auto j = objectOf(reply.response.body); j && j->contains("data") && (*j)["data"].is_array())
           for (const json& f : (*j)["data"])
             if (f.is_object() && !textAt(f, "id").empty()) friends.push_back({textAt(f, "id"), textAt(f, "name")});
         // The dialog opens only now, with the list at hand, so the game is not covered while the
         // network answers.
         showDialog(true);
         dialogs_->pickFriends(request.title, request.message, friends,
                               [this, state = state_, request, done, owner, answer](std::optional<std::vector<std::string>> chosen) {
                                 if (!state->alive) return;
                                 showDialog(false);
                                 // Closing the dialog and confirming it with nobody chosen both
                                 // count as cancelled, so no request goes out without recipients.
                                 if (!chosen || chosen->empty()) {
                                   AppRequestResult r;
                                   r.cancelled = true;
                                   return answer(std::move(r));
                                 }
                                 sendAppRequest(request, std::move(*chosen), done, owner);
                               });
       });
}

void GraphSocialClient::sendAppRequest(engine::AppRequest request, std::vector<std::string> to,
                                       std::function<void(const AppRequestResult&)> done, engine::Owner owner) {
  // Checked again because the player may have been logged out while the friends dialog was open,
  // for instance by a 401 to another call.
  if (!state_->session) {
    AppRequestResult r;
    r.error = kNotLoggedIn;
    if (done) deliver(owner, [done, r] { done(r); });
    return;
  }
  // The recipients go as one field: the ids 1 and 2 are sent as "1,2".
  std::vector<FormField> form = {{"message", request.message}, {"to", joined(to)}, {"data", request.data},
                                 {"title", request.title}};
  // The action and its object go together or not at all.
  if (request.action != engine::AppRequest::Action::None) {
    form.push_back({"action_type", actionName(request.action)});
    form.push_back({"object_id", request.objectId});
  }
  send(graphCall("me/apprequests", true, form, state_->session->token),
       [this, done = std::move(done), owner = std::move(owner)](const HttpReply& reply) {
         AppRequestResult r;
         // The raw reply is kept in either case; the request id and the recipients are read only
         // after a success.
         r.json = reply.response.body;
         r.error = failureOf(reply);
         if (r.error.empty()) {
           if (const auto j = objectOf(reply.response.body)) {
             r.requestId = textAt(*j, "request");
             // The recipients are the ones the network names in its reply, not the list that was
             // sent, so the two may differ.
             if (const auto t = j->find("to"); t != j->end() && t->is_array())
               for (const json& id : *t)
                 if (id.is_string()) r.recipients.push_back(id.get<std::string>());
           }
         }
         if (done) deliver(owner, [done, r = std::move(r)] { done(r); });
       });
}

}  // namespace services
