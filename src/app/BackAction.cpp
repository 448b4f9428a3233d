#include "app/BackAction.h"

#include "engine/World.h"
#include "engine/ui/Widgets.h"

namespace app {

engine::ui::Button* backActionButton(const engine::World& world) {
  // Only active objects are searched, so a button on a hidden panel is never found.
  for (engine::ui::Button* b : world.findComponents<engine::ui::Button>())
    if (b->backAction && b->isInteractable()) return b;
  return nullptr;
}

bool pressBackAction(const engine::World& world) {
  engine::ui::Button* b = backActionButton(world);
  return b != nullptr && b->click();
}

}  // namespace app
