#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/SocialClient.h"

namespace services {

struct SocialFriend {
  std::string id;
  std::string name;
  friend bool operator==(const SocialFriend&, const SocialFriend&) = default;
};

// The social network's own screens, which the program draws (the desktop's dialogs) or answers by
// script (the simulator). Each is opened on the main thread and answers once, on the main thread,
// at once or later.
class SocialDialogs {
 public:
  virtual ~SocialDialogs() = default;
  // The login: the user name the player logs in as; nothing when cancelled.
  virtual void logIn(std::function<void(std::optional<std::string> userName)> done) = 0;
  // The friend picker: the ids of the friends chosen; nothing when cancelled.
  virtual void pickFriends(const std::string& title, const std::string& message, const std::vector<SocialFriend>& friends,
                           std::function<void(std::optional<std::vector<std::string>> chosen)> done) = 0;
};

// Dialogs answered by a script: the login logs in as `userName` (cancelled without one), the picker
// chooses the friends named in `pick` by name or id (cancelled without a list; names it does not
// offer are left out). It keeps what each was asked.
class ScriptedSocialDialogs final : public SocialDialogs {
 public:
  std::optional<std::string> userName;
  std::optional<std::vector<std::string>> pick;
  int loginsShown = 0;
  std::vector<std::vector<SocialFriend>> pickersShown;  // the friends each picker offered

  void logIn(std::function<void(std::optional<std::string>)> done) override;
  void pickFriends(const std::string& title, const std::string& message, const std::vector<SocialFriend>& friends,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override;
};

// The social network's client over its graph API, through an HTTP client of its own (the game
// server's libcurl driver, or a test's), to a base URL: the JSON shapes of the public Graph API
// ("data", "from" with "id" and "name", "id", "request"), with the session's token as a bearer
// token. DELETE travels as a POST with method=delete, which the graph takes alike.
//
// The login: with an access token in the options (one the real network handed out), the session
// is that token, and the user and permissions are asked of "me" and "me/permissions". Without one,
// the login dialog asks the user name and the development service's "login" hands out a token
// (passo-server's /social/, docs/server.md). A request to friends with no recipients opens the
// friend picker over "me/friends". While a dialog shows, the hide callback says the game is
// covered. The token is sent only to the base URL and never logged.
class GraphSocialClient final : public engine::SocialClient {
 public:
  struct Options {
    std::string graphUrl;     // "https://host:port/social/", ending in "/"
    std::string accessToken;  // a session to use instead of the login dialog; empty: none
    // Where a session from the login is kept between runs of the program, as the network's own
    // SDK keeps its token: a file of mode 0600 (the graph URL, the user id, the token, the
    // permissions), read at start when it names this graph URL, and removed by logOut(); empty:
    // the session lasts as long as the client.
    std::filesystem::path sessionFile;
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{20'000};
  };

  // `transport` answers on the same queue as this client.
  GraphSocialClient(engine::MainThreadQueue& completions, std::unique_ptr<engine::HttpClient> transport,
                    std::shared_ptr<SocialDialogs> dialogs, Options options);
  ~GraphSocialClient() override;

  void poll() override;
  std::size_t inFlight() const override;

  void initialise(std::function<void()> initialised, std::function<void(bool gameShown)> hidden,
                  engine::Owner owner = {}) override;
  bool isInitialised() const override { return state_->initialised; }
  bool isLoggedIn() const override { return state_->session.has_value(); }
  void activateApp() override;
  void logIn(std::vector<std::string> readPermissions, std::function<void(const engine::SocialLoginResult&)> done,
             engine::Owner owner = {}) override;
  std::optional<engine::SocialToken> accessToken() const override { return state_->session; }
  void logOut() override;
  void graphRequest(engine::GraphRequest request, std::function<void(const engine::GraphResult&)> done,
                    engine::Owner owner = {}) override;
  void appRequest(engine::AppRequest request, std::function<void(const engine::AppRequestResult&)> done,
                  engine::Owner owner = {}) override;

  static constexpr const char* kNotLoggedIn = "not logged in";

 private:
  // What the answers of the transport reach: shared with their callbacks, which may outlive this
  // client in the queue.
  struct State {
    bool initialised = false;
    bool alive = true;
    std::optional<engine::SocialToken> session;
    std::function<void(bool)> hidden;
  };
  using Answer = std::function<void(const engine::HttpReply&)>;
  void send(engine::HttpRequest request, Answer answer);
  engine::HttpRequest graphCall(const std::string& path, bool post, const std::vector<engine::FormField>& fields,
                                const std::string& token) const;
  void showDialog(bool shown);
  void keepSession() const;
  void sendAppRequest(engine::AppRequest request, std::vector<std::string> to,
                      std::function<void(const engine::AppRequestResult&)> done, engine::Owner owner);

  std::unique_ptr<engine::HttpClient> transport_;
  std::shared_ptr<SocialDialogs> dialogs_;
  Options options_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A query or form of those fields, each name and value percent-encoded; fields without a name are
// left out.
std::string encodeFields(const std::vector<engine::FormField>& fields);

}  // namespace services
