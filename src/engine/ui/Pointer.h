#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace engine::ui {

class Canvas;
class Selectable;

// What is under a point of the screen.
struct Hit {
  GameObject* object = nullptr;  // the topmost element that catches the pointer, if any
  Selectable* widget = nullptr;  // the widget that takes it: set only when that widget takes input
  Canvas* canvas = nullptr;      // the canvas of `object`
  Vec2 canvasPoint{0.f};         // the point in that canvas's pixels
};

// Hit testing. Elements are tried in reverse drawing order (the last child of the last child
// first, a parent after its children), so what is drawn on top is hit first. An element catches
// the pointer when its drawn rectangle holds the point and it has an enabled Graphic that is a
// raycast target or an enabled widget. The first element that catches the pointer decides: the
// nearest widget on it or above it takes the hit when that widget takes input; otherwise nothing
// does, since the element covers whatever is below (a panel's background over the buttons of
// another panel, a button that is not interactable). Inactive objects, objects being destroyed,
// and objects under an animation on its way out are skipped with everything under them.
Hit raycast(const Canvas& canvas, Vec2 screenPoint);
// Over every active root canvas of the world: a higher sortOrder first, and on equal orders the
// canvas made later first.
Hit raycast(const World& world, Vec2 screenPoint);

// A press and release at one point at once, as a tap: the widget under the point, if one takes
// the hit, gets pointerDown and pointerClick. Returns that widget.
Selectable* clickAt(World& world, Vec2 screenPoint);

// Routes the world's pointer (engine::Input) to widgets, as a front end's event system does: a
// press picks the widget under the pointer; while held, the pressed widget gets drags (a slider
// follows the pointer); a release over the same widget clicks it. A press somewhere else deselects
// the previously pressed widget (an input field then ends its edit). One per world is enough; it
// may sit on any active object.
class PointerInput : public Component {
 public:
  // The same steps by hand; update() calls them from the world's input each frame.
  void press(Vec2 screenPoint);
  void drag(Vec2 screenPoint);
  // Returns the widget that was clicked, if any.
  Selectable* release(Vec2 screenPoint);

  Selectable* pressedWidget() const { return pressed_.get(); }
  Selectable* selectedWidget() const { return selected_.get(); }

 protected:
  void update() override;

 private:
  Ref<Selectable> pressed_;
  Ref<Selectable> selected_;
  Ref<Canvas> pressedCanvas_;
};

}  // namespace engine::ui
