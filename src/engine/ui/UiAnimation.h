#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Event.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };
// Maps linear progress t in 0..1 to eased progress (OutBack overshoots 1 on the way).
float applyEase(Ease ease, float t);

// How an animated element is drawn relative to its layout: moved by `offset` canvas pixels,
// scaled about its pivot, and with its colours' alpha (and its children's) multiplied by `alpha`.
struct UiPose {
  Vec2 offset{0.f};
  float scale = 1.f;
  float alpha = 1.f;
  friend bool operator==(const UiPose&, const UiPose&) = default;
};
// Alpha stays within 0..1 even when an easing overshoots.
UiPose mix(const UiPose& from, const UiPose& to, float t);

enum class ClipRole {
  Tween,  // only changes the pose
  Show,   // activates the object first; the object takes input while it plays
  Hide,   // the object takes no input from the start; at the end it is deactivated
};

// A short tween of the pose.
struct UiClip {
  std::string name;
  float duration = 0.25f;  // seconds of unscaled time; 0 or less ends at once
  Ease ease = Ease::OutCubic;
  std::optional<UiPose> from;  // empty: from whatever pose the element has when the clip starts
  UiPose to;
  ClipRole role = ClipRole::Tween;
};

// A clip that brings an element in: from slid by `slideFrom`, scaled and transparent, to its layout.
UiClip showClip(std::string name, float duration = 0.25f, Vec2 slideFrom = {0.f, -40.f}, float scaleFrom = 0.95f);
// A clip that takes an element out from its current pose, ending transparent and deactivated.
UiClip hideClip(std::string name, float duration = 0.2f, Vec2 slideTo = {0.f, -40.f}, float scaleTo = 0.95f);

// Plays clips by name on a panel or any element with a Rect. The pose is what a front end draws
// with (see Rect::drawnBox and effectiveAlpha); the layout itself is never changed.
//
// Clips run in unscaled time, so menus work while the game is paused with a time scale of 0.
// A clip starts on the frame play() is called and advances from the next frame on, whatever the
// order of updates. A hide clip ends with the object deactivated, and with it everything under it:
// not drawn, not hit, not updated, not found by World::find. Playing a show clip (or activating
// the object when the default clip is a show clip) brings it back.
class UiAnimation : public Component {
 public:
  explicit UiAnimation(std::string defaultClip = {});

  // Replaces a clip of the same name.
  void addClip(UiClip clip);
  // The usual pair: `showName` (made the default clip) and `hideName`.
  void addShowHideClips(std::string_view showName, std::string_view hideName, float duration = 0.25f);
  bool hasClip(std::string_view name) const { return findClip(name) != nullptr; }
  const UiClip* findClip(std::string_view name) const;

  const std::string& defaultClip() const { return defaultClip_; }
  void setDefaultClip(std::string name) { defaultClip_ = std::move(name); }
  // The default clip plays whenever the object becomes active, unless a play() is what activated it.
  bool playDefaultOnEnable = true;

  // Starts a clip, interrupting the one playing (which then reports no end). Playing the clip that
  // is already playing changes nothing. A hide clip on an object that is already inactive does
  // nothing. An unknown name logs a warning, changes nothing and returns false.
  bool play(std::string_view name);
  // Jumps the playing clip to its end, with what its end does (deactivation, the ended event).
  void finish();
  // Stops the playing clip where it is, with no end event.
  void stop();

  bool isPlaying() const { return active_.has_value(); }
  // The playing clip, or empty.
  const std::string& currentClip() const;
  // The last clip that reached its end, or empty.
  const std::string& lastEndedClip() const { return lastEnded_; }
  // How far the playing clip is, 0..1 (1 when none plays).
  float normalizedTime() const;

  const UiPose& pose() const { return pose_; }
  void setPose(const UiPose& pose) { pose_ = pose; }
  // False while a hide clip plays: a menu on its way out takes no clicks and blocks nothing.
  bool acceptsInput() const;

  // Called with the clip's name when a clip reaches its end (after a hide clip has deactivated the
  // object, so a handler may show it again).
  Event<const std::string&> ended;

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void complete();

  std::vector<UiClip> clips_;
  std::string defaultClip_;
  std::optional<UiClip> active_;  // a copy: handlers may replace the clips while one plays
  UiPose from_;
  UiPose pose_;
  float elapsed_ = 0.f;
  std::uint64_t startFrame_ = 0;
  std::string lastEnded_;
  bool hiddenByClip_ = false;
};

// The product of the poses' alphas of the object and its ancestors: what the object's drawn
// colours' alpha is multiplied by.
float effectiveAlpha(const GameObject& object);
// False when the object or an ancestor is on its way out (see UiAnimation::acceptsInput).
bool acceptsInputInHierarchy(const GameObject& object);

}  // namespace engine::ui
