#pragma once

#include <string>

namespace engine {
class World;
}

namespace scenes {

// A small scene of the engine alone: a floor of tiles, boxes dropped on it, delayed calls and a
// routine. The headless demo runs it and prints what happened.
void registerDemoScene(engine::World& world, int number);

// Runs the demo for `seconds` of game time and returns the account of it, one event per line.
std::string runDemo(double seconds, unsigned seed);

}  // namespace scenes
