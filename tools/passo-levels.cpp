// passo-levels: counts, shows, solves and checks the levels of a levels text. The logic is in
// tools/lib/LevelTool.cpp so that the tests can run it without a process.
#include <iostream>
#include <string>
#include <vector>

#include "lib/LevelTool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return levelstool::runLevelTool(args, std::cout, std::cerr);
}
