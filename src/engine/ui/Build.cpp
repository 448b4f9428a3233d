/*
 * Builds ready-made interface objects in a world, each as one object or a small subtree with its
 * components attached. The fixed-size builders go through makeRect for the object and its layout,
 * then add the image and the widget or graphic on top. Covering parts use stretchToParent instead,
 * so they follow their parent's size. What comes back is a reference to the main component, from
 * which gameObject() leads to the rest.
 */
#include "engine/ui/Build.h"

#include "engine/World.h"

namespace engine::ui {

Canvas& makeCanvas(World& world, std::string name, Vec2 referenceResolution, ScaleMode mode) {
  // No parent is given, so this is a root canvas, the kind that raycast over a world looks at.
  GameObject& o = world.createObject(std::move(name));
  Canvas& canvas = o.addComponent<Canvas>(referenceResolution, mode);
  o.addComponent<Rect>().stretchToParent();
  return canvas;
}

Rect& makeRect(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject& o = parent.world().createObject(std::move(name), &parent);
  // Passing one anchor twice makes the anchor span zero, so `size` alone sets the extent. In a
  // 720x1280 parent, anchor (0.5, 0.5), position (0, 10) and size (200, 50) put the pivot at (360,
  // 650) and the box from (260, 625) to (460, 675).
  return o.addComponent<Rect>(anchor, anchor, position, size);
}

Panel& makePanel(GameObject& parent, std::string name, Color background) {
  GameObject& o = parent.world().createObject(std::move(name), &parent);
  // A default Rect is 100x100 at the parent's centre, so it must be stretched to cover the parent.
  o.addComponent<Rect>().stretchToParent();
  o.addComponent<Image>(background);
  return o.addComponent<Panel>();
}

Button& makeButton(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string text) {
  GameObject& o = makeRect(parent, std::move(name), anchor, position, size).gameObject();
  o.addComponent<Image>();
  Button& b = o.addComponent<Button>();
  if (!text.empty()) {
    GameObject& l = o.world().createObject("Label", &o);
    l.addComponent<Rect>().stretchToParent();
    Label& label = l.addComponent<Label>(std::move(text));
    label.color = Color::black();
  }
  return b;
}

Label& makeLabel(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string text) {
  GameObject& o = makeRect(parent, std::move(name), anchor, position, size).gameObject();
  return o.addComponent<Label>(std::move(text));
}

Image& makeImage(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Color color) {
  GameObject& o = makeRect(parent, std::move(name), anchor, position, size).gameObject();
  return o.addComponent<Image>(color);
}

Slider& makeSlider(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, float min, float max,
                   float value, float handleWidth) {
  GameObject& o = makeRect(parent, std::move(name), anchor, position, size).gameObject();
  o.addComponent<Image>(Color::grey());
  Slider& s = o.addComponent<Slider>(min, max, value);

  // The fill is made before the handle because children draw in order: the handle lies over the
  // fill and is hit first.
  GameObject& fillObject = o.world().createObject("Fill", &o);
  fillObject.addComponent<Rect>().stretchToParent();
  Image& fill = fillObject.addComponent<Image>(Color::white());
  fill.fillDirection = FillDirection::LeftToRight;
  fill.raycastTarget = false;

  // With both x anchors at 0 and a centre pivot, a 24 pixel handle as built reaches from -12 to 12
  // around the slider's left edge.
  GameObject& handleObject = o.world().createObject("Handle", &o);
  // As tall as the slider (anchors 0..1 vertically), fixed width; x anchors follow the value.
  Rect& handle = handleObject.addComponent<Rect>(Vec2(0.f, 0.f), Vec2(0.f, 1.f), Vec2(0.f), Vec2(handleWidth, 0.f));
  handleObject.addComponent<Image>(Color::white());

  s.setFill(&fill);
  s.setHandle(&handle);
  return s;
}

Toggle& makeToggle(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, bool isOn) {
  GameObject& o = makeRect(parent, std::move(name), anchor, position, size).gameObject();
  o.addComponent<Image>();
  return o.addComponent<Toggle>(isOn);
}

InputField& makeInputField(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                           std::size_t characterLimit) {
  GameObject& o = makeRect(parent, std::move(name), anchor, position, size).gameObject();
  o.addComponent<Image>();
  return o.addComponent<InputField>(std::string{}, characterLimit);
}

}  // namespace engine::ui
