#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace engine::ui {

// Short ways to make the usual elements, each on a new object. Positions and sizes are in canvas
// pixels; an element placed at an anchor has that point of its parent as its origin.

// A canvas object with a Rect (the canvas rectangle).
Canvas& makeCanvas(World& world, std::string name = "Canvas", Vec2 referenceResolution = {720.f, 1280.f},
                   ScaleMode mode = ScaleMode::Fit);

// An object with a Rect of fixed size, its pivot at `position` from the anchor point.
Rect& makeRect(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);

// A panel covering its parent, with a background image of `background`.
Panel& makePanel(GameObject& parent, std::string name, Color background = Color{0.f, 0.f, 0.f, 0.6f});

// A button with an image (its hit area) and a child label holding `text` (when not empty).
Button& makeButton(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                   std::string text = {});

Label& makeLabel(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string text);
Image& makeImage(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color = Color::white());

// A slider with a background image, a fill image (a child "Fill" covering it, filled left to right)
// and a handle (a child "Handle", `handleWidth` wide and as tall as the slider) that follows the value.
Slider& makeSlider(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, float min = 0.f,
                   float max = 1.f, float value = 0.f, float handleWidth = 24.f);

Toggle& makeToggle(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, bool isOn = false);

InputField& makeInputField(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                           std::size_t characterLimit = 0);

}  // namespace engine::ui
