#pragma once

// A display for the tests that open a window: the one the test runs under (DISPLAY), or a private
// Xvfb server started for the test process and stopped when it ends. Mesa's software renderer
// draws there, so the window tests run on machines without a GPU or a screen.

#include <string>

namespace test_support {

// True when a display is there to open windows on; `why` says what failed otherwise.
bool ensureDisplay(std::string& why);

}  // namespace test_support
