/*
 * Reapplies a fixed colour on each update, doing nothing without an image.
 */
#include "progress/fixAnimColor.h"

#include "engine/GameObject.h"
#include "engine/ui/Widgets.h"

namespace progress {

void fixAnimColor::update() {
  if (auto* img = getComponent<engine::ui::Image>()) img->color = c;
}

}  // namespace progress
