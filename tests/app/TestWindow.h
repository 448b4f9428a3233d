#pragma once

// The window the window tests open: a phone's 360 x 640 of its own (never fitted to the display),
// silent, on settings kept in memory, in fixed steps of 1/30 s with seed 1.

#include "app/DesktopGame.h"

namespace test_support {

inline app::DesktopOptions testWindow(int scene, int level = 1) {
  app::DesktopOptions o;
  o.scene = scene;
  o.level = level;
  o.seed = 1;
  o.fixedStep = 1.f / 30.f;
  o.width = 360;
  o.height = 640;
  o.fitToDisplay = false;
  o.sound = false;
  o.memorySettings = true;
  return o;
}

}  // namespace test_support
