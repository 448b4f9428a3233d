/*
 * Works out where interface elements lie. A canvas turns its screen size into a scale factor and a
 * rectangle, and each Rect places itself inside its parent's box, asking upwards through the
 * ancestors until a canvas or the root answers. Results are kept in mutable members next to the
 * inputs they came from, so the public layout fields can be written directly with no call to mark
 * them changed. Animation poses stay out of the layout and are applied only in drawnBox.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/UiAnimation.h"

namespace engine::ui {
namespace {

// A zero or negative size gives 1, which also keeps log2 in scaleFactor away from zero.
float safeRatio(float a, float b) { return (a > 0.f && b > 0.f) ? a / b : 1.f; }

// The pivot of the rectangle an object lays its children out in.
Vec2 layoutPivotOf(const GameObject& o) {
  if (const Canvas* c = o.getComponent<Canvas>()) return c->box().center();
  if (const Rect* r = o.getComponent<Rect>()) return r->pivotPoint();
  return layoutBoxOf(o).center();
}

// An inactive object, or one being destroyed, drops out with its whole subtree.
void collectDrawOrder(GameObject& o, std::vector<GameObject*>& out) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  out.push_back(&o);
  for (GameObject* c : o.children()) collectDrawOrder(*c, out);
}

}  // namespace

// --- Canvas -------------------------------------------------------------------------------------

Canvas::Canvas(Vec2 reference, ScaleMode mode)
    : referenceResolution(reference), screenSize(reference), scaleMode(mode) {}

// With reference 720x1280 and screen 1080x2400 the ratios are 1.5 and 1.875. Fit takes 1.5 and
// gives a 720x1600 canvas; Fill takes 1.875 and gives 576x1280.
float Canvas::scaleFactor() const {
  if (scaled_.reference == referenceResolution && scaled_.screen == screenSize && scaled_.mode == scaleMode &&
      scaled_.match == match && scaled_.constantScale == constantScale)
    return scaled_.factor;
  const float sx = safeRatio(screenSize.x, referenceResolution.x);
  const float sy = safeRatio(screenSize.y, referenceResolution.y);
  float s = 1.f;
  switch (scaleMode) {
    case ScaleMode::Fit: s = std::min(sx, sy); break;
    case ScaleMode::Fill: s = std::max(sx, sy); break;
    case ScaleMode::MatchWidthOrHeight: {
      const float m = std::clamp(match, 0.f, 1.f);
      // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at
      // match 0.5 give 1, where a plain average would give 1.25.
      s = std::exp2(std::log2(sx) * (1.f - m) + std::log2(sy) * m);
      break;
    }
    case ScaleMode::ConstantPixelSize: s = constantScale; break;
  }
  // A factor that is zero, negative or not finite, such as from a constantScale of 0, is stored as
  // 1, since size() and screenToCanvas() divide by it.
  scaled_ = {referenceResolution, screenSize, scaleMode, match, constantScale, (s > 0.f && std::isfinite(s)) ? s : 1.f};
  return scaled_.factor;
}

Vec2 Canvas::size() const { return screenSize / scaleFactor(); }

// --- Rect ---------------------------------------------------------------------------------------

Rect::Rect(Vec2 aMin, Vec2 aMax, Vec2 position, Vec2 delta, Vec2 pivotFraction)
    : anchorMin(aMin), anchorMax(aMax), pivot(pivotFraction), anchoredPosition(position), sizeDelta(delta) {}

// The pivot can stay as it is: with no offset and no size delta, the box equals the parent's for
// any pivot.
void Rect::stretchToParent() {
  anchorMin = Vec2(0.f);
  anchorMax = Vec2(1.f);
  anchoredPosition = Vec2(0.f);
  sizeDelta = Vec2(0.f);
}

Box Rect::box() const {
  const GameObject& self = gameObject();
  if (const Canvas* c = self.getComponent<Canvas>()) return c->box();
  // A Rect with neither canvas nor parent lies in an empty box at the origin, so its size is just
  // sizeDelta.
  return boxWithin(self.parent() ? layoutBoxOf(*self.parent()) : Box{});
}

// In a 720x1280 parent at the origin, anchors (0, 0) and (1, 0), pivot (0.5, 0), position (0, 20)
// and sizeDelta (-40, 100) give size (680, 100), a pivot at (360, 20) and a lower left corner at
// (20, 20). A new field that affects the result must also join the comparison below, or a stale
// box is returned.
Box Rect::boxWithin(const Box& parent) const {
  if (laid_.valid && laid_.parent == parent && laid_.anchorMin == anchorMin && laid_.anchorMax == anchorMax &&
      laid_.pivot == pivot && laid_.anchoredPosition == anchoredPosition && laid_.sizeDelta == sizeDelta)
    return laid_.box;
  const Vec2 corner0 = parent.pointAt(anchorMin);
  const Vec2 corner1 = parent.pointAt(anchorMax);
  const Vec2 size = (corner1 - corner0) + sizeDelta;
  const Vec2 pivotAt = corner0 + (corner1 - corner0) * pivot + anchoredPosition;
  laid_ = {true, parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, {pivotAt - size * pivot, size}};
  return laid_.box;
}

Box Rect::drawnBox() const {
  Box b = box();
  // Poses apply from the element outwards, each about the unanimated layout pivot of the object
  // that carries it. Scale 0.5 about x = 100 turns a span of 60 to 140 into 80 to 120, and the
  // offset is added after that.
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent()) {
    const UiAnimation* anim = o->getComponent<UiAnimation>();
    if (!anim || !anim->enabled()) continue;
    const UiPose& pose = anim->pose();
    const Vec2 about = layoutPivotOf(*o);
    b.min = about + (b.min - about) * pose.scale + pose.offset;
    b.size *= pose.scale;
  }
  return b;
}

Vec2 Rect::pivotPoint() const {
  const GameObject& self = gameObject();
  if (const Canvas* c = self.getComponent<Canvas>()) return c->box().center();
  return box().pointAt(pivot);
}

Vec2 Rect::localPosition() const {
  const GameObject& self = gameObject();
  if (self.getComponent<Canvas>() || !self.parent()) return Vec2(0.f);
  // The parent's rectangle is worked out once, for this rectangle and for the parent's pivot.
  const GameObject& up = *self.parent();
  Box within;
  Vec2 about;
  if (const Canvas* c = up.getComponent<Canvas>()) {
    within = c->box();
    about = within.center();
  } else if (const Rect* r = up.getComponent<Rect>()) {
    within = r->box();
    about = within.pointAt(r->pivot);
  } else {
    within = layoutBoxOf(up);
    about = within.center();
  }
  // For a parent whose pivot is at (360, 640), a child pivot at (360, 650) gives (0, 10).
  return boxWithin(within).pointAt(pivot) - about;
}

// Because lateUpdate calls this, a local position written straight to the object is overwritten, z
// included; move an element through its layout fields instead.
void Rect::syncTransform() {
  const Vec2 p = localPosition();
  gameObject().setLocalPosition(Vec3(p.x, p.y, 0.f));
}

Canvas* Rect::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

// --- helpers ------------------------------------------------------------------------------------

Box layoutBoxOf(const GameObject& o) {
  // The canvas comes first because a canvas object may carry a Rect as well, and both must report
  // the same rectangle.
  if (const Canvas* c = o.getComponent<Canvas>()) return c->box();
  if (const Rect* r = o.getComponent<Rect>()) return r->box();
  return o.parent() ? layoutBoxOf(*o.parent()) : Box{};
}

std::vector<GameObject*> drawOrder(const Canvas& canvas) {
  std::vector<GameObject*> out;
  collectDrawOrder(canvas.gameObject(), out);
  return out;
}

}  // namespace engine::ui
