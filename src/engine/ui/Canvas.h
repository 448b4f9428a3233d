#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// An axis-aligned rectangle in canvas pixels, +x right and +y up (like the pointer and touches).
struct Box {
  Vec2 min{0.f};
  Vec2 size{0.f};

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  // The point at a fraction of the box: (0,0) is the lower left corner, (1,1) the upper right.
  Vec2 pointAt(Vec2 fraction) const { return min + size * fraction; }
  // Lower and left edges inside, upper and right edges outside, so boxes that share an edge
  // never both hold a point of it.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
  friend bool operator==(const Box&, const Box&) = default;
};

// How a canvas maps its reference resolution onto the screen.
enum class ScaleMode {
  Fit,                 // the whole reference area is visible; the canvas grows along the longer side
  Fill,                // the reference area covers the screen; some of it may be off screen
  MatchWidthOrHeight,  // a blend (in log space) of fitting the width (match 0) and the height (match 1)
  ConstantPixelSize,   // the scale factor is `constantScale`, whatever the screen
};

// The root of a user interface. Layout is done in canvas (reference) pixels; a front end draws a
// canvas pixel as `scaleFactor()` screen pixels, with the origin at the lower left of the screen.
// The front end keeps `screenSize` up to date (window resizes, device rotation).
class Canvas : public Component {
 public:
  explicit Canvas(Vec2 referenceResolution = {720.f, 1280.f}, ScaleMode mode = ScaleMode::Fit);

  Vec2 referenceResolution;
  Vec2 screenSize;  // in screen pixels; starts equal to the reference resolution
  ScaleMode scaleMode;
  float match = 0.5f;          // for MatchWidthOrHeight
  float constantScale = 1.f;   // for ConstantPixelSize
  int sortOrder = 0;           // canvases with a higher order are drawn on top and hit first

  // Screen pixels per canvas pixel (never 0).
  float scaleFactor() const;
  // The size of the canvas rectangle in canvas pixels: the screen divided by the scale factor.
  Vec2 size() const;
  Box box() const { return {Vec2(0.f), size()}; }
  Vec2 screenToCanvas(Vec2 screenPoint) const { return screenPoint / scaleFactor(); }
  Vec2 canvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }

 private:
  // The scale factor as last worked out, and what it was worked out from.
  struct Scaled {
    Vec2 reference{-1.f};
    Vec2 screen{-1.f};
    ScaleMode mode = ScaleMode::Fit;
    float match = 0.f;
    float constantScale = 0.f;
    float factor = 1.f;
  };
  mutable Scaled scaled_;
};

// The layout of a user interface element, in the way of common UI toolkits. Within the parent's
// rectangle, `anchorMin` and `anchorMax` (fractions 0..1) place two anchor corners; the element's
// size is the anchor span plus `sizeDelta`, and its pivot sits at `anchoredPosition` from the
// anchor point that `pivot` selects. Equal anchors give a fixed-size element placed relative to one
// point of the parent; anchors (0,0) and (1,1) stretch it with the parent, `sizeDelta` then
// being how much larger than the parent it is.
//
// The parent rectangle is the nearest ancestor's Rect, or the canvas rectangle when there is none;
// an element on the canvas object itself is the canvas rectangle.
class Rect : public Component {
 public:
  Rect() = default;
  Rect(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition = Vec2(0.f), Vec2 sizeDelta = Vec2(0.f),
       Vec2 pivot = Vec2(0.5f));

  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.f};
  Vec2 sizeDelta{100.f};

  // Anchors at one point of the parent, size fixed.
  void setAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }
  // Anchors at the parent's corners with no margin: the element covers its parent.
  void stretchToParent();

  // The layout rectangle in canvas pixels.
  Box box() const;
  // The rectangle as drawn and hit: the layout rectangle moved and scaled by the UiAnimation poses
  // of this object and its ancestors.
  Box drawnBox() const;
  // The layout pivot in canvas pixels.
  Vec2 pivotPoint() const;
  // The pivot relative to the parent rectangle's pivot (a canvas rectangle's pivot is its centre),
  // which is what the object's local position is kept at.
  Vec2 localPosition() const;
  // Writes localPosition() into the object's transform. Done each frame after the updates, and at
  // once by widgets that move an element of their own (a slider moving its handle).
  void syncTransform();

  Canvas* canvas() const;

 protected:
  void lateUpdate() override { syncTransform(); }

 private:
  // The layout rectangle inside the parent's rectangle `parent`.
  Box boxWithin(const Box& parent) const;

  // The layout rectangle as last worked out, and what it was worked out from: it is worked out
  // again only when the element's own layout or its parent's rectangle (and so the screen) changed.
  struct Laid {
    bool valid = false;
    Box parent;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Box box;
  };
  mutable Laid laid_;
};

// The rectangle that an object's children lay out in: its Rect, else its canvas, else the nearest
// ancestor's. An object with no canvas above it gets an empty box at the origin.
Box layoutBoxOf(const GameObject& object);

// The active objects of a canvas in drawing order: an object before its children, children in
// order, so later ones are drawn over earlier ones.
std::vector<GameObject*> drawOrder(const Canvas& canvas);

}  // namespace engine::ui
