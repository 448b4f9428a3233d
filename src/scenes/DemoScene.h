#pragma once

#include <memory>
#include <string>

#include "engine/Settings.h"

namespace engine {
class World;
}

namespace scenes {

// A small scene of the engine alone: a floor of tiles, boxes dropped on it, delayed calls and a
// routine. The headless demo runs it and prints what happened.
void registerDemoScene(engine::World& world, int number);

// Runs the demo for `seconds` of game time on the given stored settings (which count the runs)
// and returns the account of it, one event per line.
std::string runDemo(double seconds, unsigned seed, std::unique_ptr<engine::SettingsStore> settings);

}  // namespace scenes
