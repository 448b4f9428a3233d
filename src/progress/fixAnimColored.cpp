/*
 * Remembers the image's colour at start and restores it on updates that find it different, so
 * ordinary frames write nothing.
 */
#include "progress/fixAnimColored.h"

#include "engine/GameObject.h"
#include "engine/ui/Widgets.h"

namespace progress {

void fixAnimColored::start() {
  if (auto* img = getComponent<engine::ui::Image>()) stored_ = img->color;
}

void fixAnimColored::update() {
  if (auto* img = getComponent<engine::ui::Image>(); img && !(img->color == stored_)) img->color = stored_;
}

}  // namespace progress
