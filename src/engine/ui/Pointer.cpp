/*
 * Finds the widget under a screen point and turns presses, drags and releases into calls on it. A
 * raycast searches a canvas subtree from the topmost element down, then climbs from the element
 * hit to the widget that handles it. PointerInput remembers the pressed widget, its canvas and the
 * selected widget between frames. These are held as Refs and read again after calls into widgets,
 * because a handler may destroy the widget it was called from.
 */
#include "engine/ui/Pointer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {
namespace {

// No box means the object itself cannot be hit, though its children still can.
std::optional<Box> drawnBoxOf(const GameObject& o) {
  if (const Canvas* c = o.getComponent<Canvas>()) return c->box();
  if (const Rect* r = o.getComponent<Rect>()) return r->drawnBox();
  return std::nullopt;
}

// Whether a widget is interactable is not asked here: one that is not still covers what lies below
// it.
bool catchesPointer(const GameObject& o) {
  for (const Graphic* g : o.getComponents<Graphic>())
    if (g->raycastTarget && g->isActiveAndEnabled()) return true;
  for (const Selectable* s : o.getComponents<Selectable>())
    if (s->isActiveAndEnabled()) return true;
  return false;
}

bool skippedWithChildren(const GameObject& o) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return true;
  const UiAnimation* anim = o.getComponent<UiAnimation>();
  return anim && anim->enabled() && !anim->acceptsInput();
}

// The topmost element under the point in o's subtree, in reverse drawing order.
GameObject* topmostUnder(GameObject& o, Vec2 p) {
  if (skippedWithChildren(o)) return nullptr;
  const auto& kids = o.children();
  // Children are tried without testing the parent's box first, so a child that sticks out of its
  // parent can be hit there.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (GameObject* hit = topmostUnder(**it, p)) return hit;
  if (!catchesPointer(o)) return nullptr;
  const auto box = drawnBoxOf(o);
  return (box && box->contains(p)) ? &o : nullptr;
}

// Climbs from the hit element to the canvas object, that one included, so a hit on a button's
// label reaches the button. The first enabled widget decides: if it is not interactable the result
// is null, and widgets further up are not asked.
Selectable* handlerFor(GameObject& hit, const GameObject& canvasObject) {
  for (GameObject* o = &hit; o != nullptr; o = o->parent()) {
    for (Selectable* s : o->getComponents<Selectable>())
      if (s->isActiveAndEnabled()) return s->isInteractable() ? s : nullptr;
    if (o == &canvasObject) break;
  }
  return nullptr;
}

bool hasCanvasAbove(const GameObject& o) {
  for (const GameObject* p = o.parent(); p != nullptr; p = p->parent())
    if (p->getComponent<Canvas>()) return true;
  return false;
}

}  // namespace

Hit raycast(const Canvas& canvas, Vec2 screenPoint) {
  Hit hit;
  if (!canvas.isActiveAndEnabled()) return hit;
  const Vec2 p = canvas.screenToCanvas(screenPoint);
  GameObject* top = topmostUnder(canvas.gameObject(), p);
  if (!top) return hit;
  hit.object = top;
  hit.widget = handlerFor(*top, canvas.gameObject());
  hit.canvas = const_cast<Canvas*>(&canvas);
  hit.canvasPoint = p;
  return hit;
}

Hit raycast(const World& world, Vec2 screenPoint) {
  std::vector<Canvas*> canvases = world.findComponents<Canvas>();
  // A canvas below another one is left out because the search of the outer canvas already goes
  // through it.
  std::erase_if(canvases, [](const Canvas* c) { return !c->isActiveAndEnabled() || hasCanvasAbove(c->gameObject()); });
  // Reversing before a stable sort puts later canvases first among equal orders. Canvases A, B and
  // C with orders 0, 5 and 0 become C, B, A and then B, C, A.
  std::reverse(canvases.begin(), canvases.end());
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder > b->sortOrder; });
  for (const Canvas* c : canvases) {
    Hit hit = raycast(*c, screenPoint);
    // An object without a widget also ends the search, so a plain image blocks the canvases
    // beneath it.
    if (hit.object) return hit;
  }
  return {};
}

Selectable* clickAt(World& world, Vec2 screenPoint) {
  const Hit hit = raycast(world, screenPoint);
  if (!hit.widget) return nullptr;
  const Ref<Selectable> target(hit.widget);
  target->pointerDown(hit.canvasPoint);
  // pointerDown may have destroyed or disabled the widget, so it is looked up again before the
  // click.
  if (Selectable* s = target.get(); s && s->isInteractable()) s->pointerClick();
  return target.get();
}

// --- PointerInput -------------------------------------------------------------------------------

void PointerInput::press(Vec2 screenPoint) {
  const Hit hit = raycast(world(), screenPoint);
  Selectable* previous = selected_.get();
  // All state is updated before any widget is called, so a handler run by deselected() already
  // sees the new selection. A press on nothing clears the selection.
  pressed_ = hit.widget;
  selected_ = hit.widget;
  pressedCanvas_ = hit.canvas;
  if (previous && previous != hit.widget) previous->deselected();
  if (Selectable* s = pressed_.get(); s && s->isInteractable()) s->pointerDown(hit.canvasPoint);
}

void PointerInput::drag(Vec2 screenPoint) {
  Selectable* s = pressed_.get();
  const Canvas* c = pressedCanvas_.get();
  // Drags are converted with the canvas of the press and need no new raycast, so they continue
  // after the pointer leaves the widget.
  if (!s || !c || !s->isInteractable()) return;
  s->pointerDrag(c->screenToCanvas(screenPoint));
}

Selectable* PointerInput::release(Vec2 screenPoint) {
  const Ref<Selectable> target = pressed_;
  // Cleared before the click, so handlers find no widget still pressed. The selection stays.
  pressed_ = nullptr;
  pressedCanvas_ = nullptr;
  if (!target) return nullptr;
  // raycast reports a widget only if it takes input, so one disabled since the press gets no
  // click.
  if (raycast(world(), screenPoint).widget != target.get()) return nullptr;
  target->pointerClick();
  return target.get();
}

void PointerInput::update() {
  const Input& in = world().input();
  const Vec2 at = in.pointerPosition();
  if (in.pointerPressed()) press(at);
  else if (in.pointerDown() && pressed_) drag(at);
  // Tested apart from the press, so a press and release within one frame still click.
  if (in.pointerReleased()) release(at);
}

}  // namespace engine::ui
