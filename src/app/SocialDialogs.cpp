/*
 * Draws the login and friend-picking questions as widgets and turns a button press into an
 * optional answer, where an empty optional means cancelled. Both methods take the same path:
 * without an attached world they cancel at once, otherwise they open a canvas with a shade and a
 * box, fill the box, and hand the callback to a DialogAnswer on that canvas. The button handlers
 * reach the callback through that component, so it has to exist before they are added. The methods
 * return with the question still open.
 */
#include "app/SocialDialogs.h"

#include <memory>
#include <utility>

#include "app/DialogAnswer.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Build.h"

namespace app {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

constexpr Color kBox{0.93f, 0.94f, 0.97f, 1.f};
constexpr Color kInk{0.1f, 0.12f, 0.2f, 1.f};

// The dialog's canvas with the dimmed screen and the box.
struct Dialog {
  GameObject* canvas = nullptr;
  GameObject* box = nullptr;
};

// The title gets 40 less than the box's width, so a box 600 wide has a title 560 wide.
Dialog openDialog(engine::World& w, const char* name, Vec2 boxSize, const std::string& title) {
  ui::Canvas& canvas = ui::makeCanvas(w, name);
  canvas.sortOrder = DrawnSocialDialogs::kSortOrder;
  Dialog d;
  d.canvas = &canvas.gameObject();
  // The dimmed screen takes every tap that misses the box, so nothing under the dialog is pressed.
  ui::makePanel(*d.canvas, "imgSocialDialogShade", Color{0.f, 0.f, 0.f, 0.55f});
  d.box = &ui::makeRect(*d.canvas, "BoxSocialDialog", {0.5f, 0.5f}, {0.f, 0.f}, boxSize).gameObject();
  d.box->addComponent<ui::Image>(kBox);
  ui::Label& heading = ui::makeLabel(*d.box, "lblSocialDialogTitle", {0.5f, 1.f}, {0.f, -50.f}, {boxSize.x - 40.f, 70.f}, title);
  heading.fontSize = 34.f;
  heading.color = kInk;
  heading.raycastTarget = false;
  return d;
}

// Hands back the label it was given, so a call can go on to set more, as the friend rows do with
// their alignment.
ui::Label& ink(ui::Label& l, float size) {
  l.fontSize = size;
  l.color = kInk;
  l.raycastTarget = false;
  return l;
}

}  // namespace

void DrawnSocialDialogs::logIn(std::function<void(std::optional<std::string>)> done) {
  // Here `done` runs before logIn() returns, so a caller must be ready for its answer inside the
  // call.
  if (!world_) {
    done(std::nullopt);
    return;
  }
  engine::World& w = *world_;
  Dialog d = openDialog(w, "SocialLoginDialog", {600.f, 420.f}, "Log in to Facebook");
  ink(ui::makeLabel(*d.box, "lblSocialUser", {0.5f, 1.f}, {0.f, -120.f}, {520.f, 50.f}, "User name"), 28.f);
  ui::InputField& name = ui::makeInputField(*d.box, "inputSocialUser", {0.5f, 1.f}, {0.f, -190.f}, {520.f, 80.f}, 40);
  name.placeholder = "your name";
  name.focus();

  // One answer: the first button pressed, or the cancel of a dialog taken away.
  auto& reply = d.canvas->addComponent<DialogAnswer<std::optional<std::string>>>(std::move(done), std::nullopt);
  ui::Button& login = ui::makeButton(*d.box, "btnSocialLogIn", {0.5f, 0.f}, {-140.f, 80.f}, {240.f, 90.f}, "Log in");
  login.style = ui::ButtonStyle::Primary;
  login.addClickHandler([&reply, &name] {
    // An empty name logs nobody in: the dialog waits for one.
    if (!name.text().empty()) reply.give(name.text());
  });
  ui::makeButton(*d.box, "btnSocialCancel", {0.5f, 0.f}, {140.f, 80.f}, {240.f, 90.f}, "Cancel")
      .addClickHandler([&reply] { reply.give(std::nullopt); });
}

void DrawnSocialDialogs::pickFriends(const std::string& title, const std::string& message,
                                     const std::vector<services::SocialFriend>& friends,
                                     std::function<void(std::optional<std::vector<std::string>>)> done) {
  if (!world_) {
    done(std::nullopt);
    return;
  }
  engine::World& w = *world_;
  constexpr float kRow = 80.f;
  // Three friends give 330 + 3 * 80 = 570. An empty list still counts as one row, 410 in all,
  // which leaves room for the line shown in its place.
  const float height = 330.f + kRow * static_cast<float>(friends.empty() ? 1 : friends.size());
  Dialog d = openDialog(w, "SocialFriendPicker", {620.f, height}, title);
  ink(ui::makeLabel(*d.box, "lblSocialMessage", {0.5f, 1.f}, {0.f, -110.f}, {560.f, 50.f}, message), 26.f);

  std::vector<std::pair<std::string, ui::Toggle*>> boxes;
  float y = -180.f;
  for (std::size_t i = 0; i < friends.size(); ++i, y -= kRow) {
    const std::string index = std::to_string(i);
    ui::Toggle& t = ui::makeToggle(*d.box, "toggleFriend" + index, {0.f, 1.f}, {80.f, y}, {56.f, 56.f});
    ink(ui::makeLabel(*d.box, "lblFriend" + index, {0.f, 1.f}, {330.f, y}, {420.f, 60.f}, friends[i].name), 30.f).align =
        ui::TextAlign::Left;
    boxes.emplace_back(friends[i].id, &t);
  }
  if (friends.empty())
    ink(ui::makeLabel(*d.box, "lblNoFriends", {0.5f, 1.f}, {0.f, y}, {560.f, 60.f}, "No friends to choose"), 28.f);

  auto& reply = d.canvas->addComponent<DialogAnswer<std::optional<std::vector<std::string>>>>(std::move(done), std::nullopt);
  ui::Button& send = ui::makeButton(*d.box, "btnSocialSend", {0.5f, 0.f}, {-140.f, 80.f}, {240.f, 90.f}, "Send");
  send.style = ui::ButtonStyle::Primary;
  // The list is captured by copy because the local one is gone when Send is pressed. The toggles
  // are read at the press, so ticks made until then count.
  send.addClickHandler([&reply, boxes] {
    std::vector<std::string> chosen;
    for (const auto& [id, toggle] : boxes)
      if (toggle->isOn()) chosen.push_back(id);
    // With nothing ticked no answer is given, so `done` hears either at least one id or a cancel,
    // not an empty list.
    if (!chosen.empty()) reply.give(std::move(chosen));
  });
  ui::makeButton(*d.box, "btnSocialCancel", {0.5f, 0.f}, {140.f, 80.f}, {240.f, 90.f}, "Cancel")
      .addClickHandler([&reply] { reply.give(std::nullopt); });
}

}  // namespace app
