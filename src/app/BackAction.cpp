#include "app/BackAction.h"

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace app {

engine::ui::Button* backActionButton(const engine::World& world) {
  // Only active objects are searched, so a button on a hidden panel is never found. A canvas drawn
  // over the others (a dialog) has its way back taken first.
  engine::ui::Button* found = nullptr;
  int foundOrder = 0;
  for (engine::ui::Button* b : world.findComponents<engine::ui::Button>()) {
    if (!b->backAction || !b->isInteractable()) continue;
    const auto* rect = b->gameObject().getComponent<engine::ui::Rect>();
    const engine::ui::Canvas* canvas = rect ? rect->canvas() : nullptr;
    const int order = canvas ? canvas->sortOrder : 0;
    if (!found || order > foundOrder) {
      found = b;
      foundOrder = order;
    }
  }
  return found;
}

bool pressBackAction(const engine::World& world) {
  engine::ui::Button* b = backActionButton(world);
  return b != nullptr && b->click();
}

}  // namespace app
