#pragma once

// The social network's own screens on the desktop: the login (a user name field, Log in and Cancel)
// and the friend picker (a checkbox per friend, Send and Cancel), drawn as widgets of a canvas of
// their own over the game.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/GraphSocialClient.h"

namespace engine {
class World;
}

namespace app {

class DrawnSocialDialogs final : public services::SocialDialogs {
 public:
  static constexpr int kSortOrder = 60;  // over the scenes' canvases and the waiting panel

  // The world the dialogs are drawn in; none attached: every dialog is cancelled at once.
  void attach(engine::World& world) { world_ = &world; }

  // Each dialog answers once: by its buttons, or cancelled when a scene load takes it away.
  void logIn(std::function<void(std::optional<std::string>)> done) override;
  void pickFriends(const std::string& title, const std::string& message, const std::vector<services::SocialFriend>& friends,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override;

 private:
  engine::World* world_ = nullptr;
};

}  // namespace app
