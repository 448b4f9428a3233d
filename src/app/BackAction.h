#pragma once

// The platform's back key (Escape on the desktop) presses the button the active scene marks as its
// way back, as a player would press it; a scene that marks none ignores the key.

namespace engine {
class World;
}
namespace engine::ui {
class Button;
}

namespace app {

// The button marked as the way back that is shown and takes a click now: of those, the one on the
// canvas drawn on top (the highest sort order), the first in creation order among equals.
engine::ui::Button* backActionButton(const engine::World& world);

// Clicks that button; true when there was one and it took the click.
bool pressBackAction(const engine::World& world);

}  // namespace app
