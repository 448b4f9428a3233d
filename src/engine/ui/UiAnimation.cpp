/*
 * Plays named clips that move, scale and fade an element without touching its layout. play()
 * copies a clip into active_, update() blends pose_ towards the clip's end, and complete() ends it
 * and tells the `ended` handlers. Show clips activate the object and hide clips deactivate it,
 * which can run onEnable and onDisable in the middle of these methods. Those two look at active_
 * to tell a change made by a clip from one made outside, so the order in which active_ is set and
 * reset matters.
 */
#include "engine/ui/UiAnimation.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine::ui {

float applyEase(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  const float u = 1.f - t;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - u * u;
    // The two halves mirror each other and meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.f - u * u * u;
    case Ease::InOutCubic: return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * u * u * u;
    // Passes 1 before settling on it: t = 0.5 gives about 1.088.
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.f;
      const float v = t - 1.f;
      return 1.f + c3 * v * v * v + c1 * v * v;
    }
  }
  return t;
}

UiPose mix(const UiPose& a, const UiPose& b, float t) {
  UiPose p;
  p.offset = a.offset + (b.offset - a.offset) * t;
  p.scale = a.scale + (b.scale - a.scale) * t;
  // An ease may go beyond 1, which is fine for offset and scale, but alpha has to stay within
  // 0..1.
  p.alpha = std::clamp(a.alpha + (b.alpha - a.alpha) * t, 0.f, 1.f);
  return p;
}

UiClip showClip(std::string name, float duration, Vec2 slideFrom, float scaleFrom) {
  UiClip c;
  c.name = std::move(name);
  c.duration = duration;
  c.ease = Ease::OutCubic;
  c.from = UiPose{slideFrom, scaleFrom, 0.f};
  c.to = UiPose{};
  c.role = ClipRole::Show;
  return c;
}

// `from` is left unset, so play() starts from the current pose and a hide that interrupts a
// half-finished show does not jump.
UiClip hideClip(std::string name, float duration, Vec2 slideTo, float scaleTo) {
  UiClip c;
  c.name = std::move(name);
  c.duration = duration;
  c.ease = Ease::InCubic;
  c.to = UiPose{slideTo, scaleTo, 0.f};
  c.role = ClipRole::Hide;
  return c;
}

// --- UiAnimation --------------------------------------------------------------------------------

UiAnimation::UiAnimation(std::string defaultClip) : defaultClip_(std::move(defaultClip)) {}

// A clip with a known name is replaced in place, so names stay unique. A clip already playing is
// unaffected, as active_ is a copy.
void UiAnimation::addClip(UiClip clip) {
  for (UiClip& c : clips_)
    if (c.name == clip.name) {
      c = std::move(clip);
      return;
    }
  clips_.push_back(std::move(clip));
}

void UiAnimation::addShowHideClips(std::string_view showName, std::string_view hideName, float duration) {
  addClip(showClip(std::string(showName), duration));
  addClip(hideClip(std::string(hideName), duration));
  // The show clip also becomes the default, which onEnable plays if playDefaultOnEnable is set.
  defaultClip_ = std::string(showName);
}

const UiClip* UiAnimation::findClip(std::string_view name) const {
  for (const UiClip& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

// The reference to a clip's name holds only while that clip is active; copy it to keep it longer.
const std::string& UiAnimation::currentClip() const {
  static const std::string kNone;
  return active_ ? active_->name : kNone;
}

float UiAnimation::normalizedTime() const {
  // Idle and zero-length clips count as finished, which also avoids dividing by zero.
  if (!active_ || active_->duration <= 0.f) return 1.f;
  return std::clamp(elapsed_ / active_->duration, 0.f, 1.f);
}

bool UiAnimation::acceptsInput() const { return !(active_ && active_->role == ClipRole::Hide); }

bool UiAnimation::play(std::string_view name) {
  const UiClip* found = findClip(name);
  if (!found) {
    log::warning("UiAnimation on \"" + gameObject().name() + "\": no clip named \"" + std::string(name) + "\"");
    return false;
  }
  // Asking for the clip that is already playing lets it run on instead of restarting it.
  if (active_ && active_->name == name) return true;
  GameObject& self = gameObject();
  if (found->role == ClipRole::Hide && !self.activeSelf()) return true;  // already hidden

  // Replacing a running clip does not invoke `ended` for it.
  active_ = *found;
  from_ = active_->from ? *active_->from : pose_;
  pose_ = from_;
  elapsed_ = 0.f;
  startFrame_ = world().time().frame;
  hiddenByClip_ = false;

  // With the clip set, the activation below does not start the default clip over it.
  if (active_->role == ClipRole::Show && !self.activeSelf()) self.setActive(true);
  // A clip with no duration, or a hide clip that cannot run because a parent is inactive, ends now.
  if (active_ && (active_->duration <= 0.f || (active_->role == ClipRole::Hide && !self.activeInHierarchy())))
    finish();
  return true;
}

void UiAnimation::finish() {
  if (!active_) return;
  pose_ = active_->to;
  complete();
}

// The pose stays where it was, nothing is activated or deactivated, and `ended` is not invoked.
void UiAnimation::stop() { active_.reset(); }

// Needs an active clip; finish() checks for one.
void UiAnimation::complete() {
  const UiClip done = std::move(*active_);
  // Reset before setActive(false), so that onDisable finds no clip and does not treat this as an
  // outside deactivation.
  active_.reset();
  pose_ = done.to;
  lastEnded_ = done.name;
  if (done.role == ClipRole::Hide) {
    hiddenByClip_ = true;
    gameObject().setActive(false);
  }
  // Comes last, with the state settled, so a handler can start another clip. The local copy keeps
  // the name alive meanwhile.
  ended.invoke(done.name);
}

void UiAnimation::onEnable() {
  if (active_) return;  // a play() activated the object, or a clip was waiting for it
  // The default clip goes before the reset below, since play() sets its own start pose and clears
  // hiddenByClip_.
  if (playDefaultOnEnable && !defaultClip_.empty() && hasClip(defaultClip_)) {
    play(defaultClip_);
    return;
  }
  // Activated directly after a hide clip: drawn as laid out again, not left invisible.
  if (hiddenByClip_) {
    pose_ = UiPose{};
    hiddenByClip_ = false;
  }
}

void UiAnimation::onDisable() {
  // Deactivated from outside while a clip plays: the element keeps the clip's end pose, so that
  // activating it later shows it as that clip meant to leave it.
  if (!active_) return;
  // A show clip cut off at alpha 0.4 is left at its end alpha of 1. `ended` is not invoked here.
  pose_ = active_->to;
  if (active_->role == ClipRole::Hide) hiddenByClip_ = true;
  active_.reset();
}

void UiAnimation::update() {
  if (!active_) return;
  const Time& t = world().time();
  if (t.frame == startFrame_) return;  // the clip's first frame shows its start pose
  // Unscaled time keeps clips at their normal speed when game time is slowed.
  elapsed_ += t.unscaledDeltaTime;
  // The small margin absorbs rounding in the summed frame times: 0.299995 counts as reaching a
  // duration of 0.3 instead of costing another frame.
  if (elapsed_ + 1e-5f >= active_->duration) {
    finish();
    return;
  }
  pose_ = mix(from_, active_->to, applyEase(active_->ease, elapsed_ / active_->duration));
}

// --- helpers ------------------------------------------------------------------------------------

float effectiveAlpha(const GameObject& object) {
  // Alphas multiply up to the root, so a half-faded element in a half-faded panel is drawn at
  // 0.25.
  float a = 1.f;
  for (const GameObject* o = &object; o != nullptr; o = o->parent())
    if (const UiAnimation* anim = o->getComponent<UiAnimation>(); anim && anim->enabled()) a *= anim->pose().alpha;
  return a;
}

bool acceptsInputInHierarchy(const GameObject& object) {
  // One enabled animation playing a hide clip, on the object or an ancestor, is enough to refuse
  // input.
  for (const GameObject* o = &object; o != nullptr; o = o->parent())
    if (const UiAnimation* anim = o->getComponent<UiAnimation>(); anim && anim->enabled() && !anim->acceptsInput())
      return false;
  return true;
}

}  // namespace engine::ui
