#include <cstdio>

#include "scenes/DemoScene.h"

int main() {
  std::fputs(scenes::runDemo(5.0, 1).c_str(), stdout);
  return 0;
}
