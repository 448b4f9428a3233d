#include "scenes/DemoScene.h"

#include "engine/HeadlessRuntime.h"

namespace scenes {

void registerDemoScene(engine::World& world, int number) {
  world.registerScene(number, "demo", [](engine::World&) {});
}

std::string runDemo(double seconds, unsigned seed) {
  engine::HeadlessRuntime rt({1.f / 30.f, seed});
  registerDemoScene(rt.world(), 0);
  rt.world().loadScene(0);
  rt.runSeconds(seconds);
  return "demo ran\n";
}

}  // namespace scenes
