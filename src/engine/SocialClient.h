#pragma once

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

// The player's session with the social network.
struct SocialToken {
  std::string userId;
  std::string token;
  std::vector<std::string> permissions;  // those granted
};

struct SocialLoginResult {
  enum class Outcome { Granted, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  std::string error;  // Failed: what went wrong
  SocialToken token;  // Granted: the new session
};

enum class GraphMethod { Get, Delete };

// A request to the social network's graph, on behalf of the logged-in player.
struct GraphRequest {
  std::string path;  // "/me/friends", or an object's id
  GraphMethod method = GraphMethod::Get;
  std::vector<FormField> form;
};

struct GraphResult {
  std::string error;  // empty when the request succeeded
  std::string json;   // the reply as the network sent it
  bool ok() const { return error.empty(); }
};

// A request sent to friends of the player through the social network, such as asking them for help.
struct AppRequest {
  enum class Action { None, Send, AskFor };
  enum class Audience { AllFriends, AppUsers, AppNonUsers };  // whom the picker offers

  std::string message;
  Action action = Action::None;
  std::string objectId;                 // the object sent or asked for, with an action
  std::vector<std::string> recipients;  // user ids; empty: the player picks among `audience`
  Audience audience = Audience::AllFriends;
  std::string data;                     // returned with the request to whoever reads it
  std::string title;                    // of the picker
};

struct AppRequestResult {
  bool cancelled = false;               // the player closed the picker or the dialog
  std::string error;                    // empty unless it failed
  std::string requestId;                // of the request sent; empty when none was
  std::vector<std::string> recipients;  // those it went to
  std::string json;                     // the network's answer as it came
};

// The social network's client: login, the player's token, graph requests and requests to
// friends. An implementation (in services/) reports every answer through deliver(), from any
// thread; callbacks run on the main thread at a drain of the world's queue, never inside the call
// that asked, and not once their owner is gone.
class SocialClient : public Service {
 public:
  explicit SocialClient(MainThreadQueue& completions) : completions_(&completions) {}

  // Starts the client. `initialised` runs once it is ready (isInitialised() tells whether it
  // succeeded); `hidden` runs whenever the network's own screens cover the game (false) or
  // uncover it (true).
  virtual void initialise(std::function<void()> initialised, std::function<void(bool gameShown)> hidden,
                          Owner owner = {}) = 0;
  virtual bool isInitialised() const = 0;
  virtual bool isLoggedIn() const = 0;
  // Tells the network the player opened the app.
  virtual void activateApp() = 0;
  virtual void logIn(std::vector<std::string> readPermissions, std::function<void(const SocialLoginResult&)> done,
                     Owner owner = {}) = 0;
  // The current session; nothing when logged out.
  virtual std::optional<SocialToken> accessToken() const = 0;
  virtual void logOut() = 0;
  virtual void graphRequest(GraphRequest request, std::function<void(const GraphResult&)> done, Owner owner = {}) = 0;
  virtual void appRequest(AppRequest request, std::function<void(const AppRequestResult&)> done, Owner owner = {}) = 0;

  MainThreadQueue& completions() const { return *completions_; }

  // Exchanges with the network under way, whose answers are still to come (a dialog waiting for
  // the player is none). A driver that waits for replies between frames, as the simulator does,
  // asks this and may call poll() meanwhile, on the main thread.
  virtual std::size_t inFlight() const { return 0; }

 protected:
  // Posts an answer for the main thread; any thread.
  void deliver(Owner owner, Handler handler) { completions_->post(std::move(owner), std::move(handler)); }

 private:
  MainThreadQueue* completions_;
};

// The client of a build without a social network. Initialisation succeeds, so the game starts as
// it would with one; logging in fails with "no social network", and so do graph and friends'
// requests, so the game stays logged out and takes its failure paths. The network has no screens
// of its own here, so `hidden` never runs.
class OfflineSocialClient final : public SocialClient {
 public:
  explicit OfflineSocialClient(MainThreadQueue& completions) : SocialClient(completions) {}

  void initialise(std::function<void()> initialised, std::function<void(bool gameShown)> hidden,
                  Owner owner = {}) override;
  bool isInitialised() const override { return *initialised_; }
  bool isLoggedIn() const override { return false; }
  void activateApp() override {}
  void logIn(std::vector<std::string> readPermissions, std::function<void(const SocialLoginResult&)> done,
             Owner owner = {}) override;
  std::optional<SocialToken> accessToken() const override { return std::nullopt; }
  void logOut() override {}
  void graphRequest(GraphRequest request, std::function<void(const GraphResult&)> done, Owner owner = {}) override;
  void appRequest(AppRequest request, std::function<void(const AppRequestResult&)> done, Owner owner = {}) override;

  static constexpr const char* kError = "no social network";

 private:
  // Set by the queued initialisation, which must not reach back into a client replaced meanwhile.
  std::shared_ptr<bool> initialised_ = std::make_shared<bool>(false);
};

}  // namespace engine
