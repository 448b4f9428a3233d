/*
 * Plays a small physics scene without a window and returns a time-stamped account of it as text.
 * runDemo creates the runtime, counts the run in the stored settings, then registers and loads the
 * scene. That scene is a tile floor and one director object, whose delayed calls and routine bring
 * in crates and take away a tile. Director, Narrator and runDemo write to one string stream in the
 * world's globals, so their lines stand in the order they were written.
 */
#include "scenes/DemoScene.h"

#include <cstdio>
#include <sstream>

#include "engine/HeadlessRuntime.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

constexpr int kSide = 4;
// Distance between tile centres; the tiles are 3.4 wide, so neighbours stand 0.1 apart and do not
// touch.
constexpr float kSpacing = 3.5f;

std::string stamp(const World& w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.3f s  ", w.time().timeSinceSceneLoad());
  return buf;
}

// Writes what happens to its object into the shared account.
class Narrator : public engine::Component {
 public:
  explicit Narrator(std::ostringstream& out) : out_(&out) {}

 protected:
  void onContactBegin(GameObject& other) override {
    *out_ << stamp(world()) << gameObject().name() << " lands on " << other.name() << "\n";
  }
  void onContactEnd(GameObject& other) override {
    *out_ << stamp(world()) << gameObject().name() << " leaves " << other.name() << "\n";
  }

 private:
  std::ostringstream* out_;
};

// The director of the demo: schedules the events of the scene by delayed calls and a routine.
class Director : public engine::Component {
 public:
  explicit Director(std::ostringstream& out) : out_(&out) {}

 protected:
  void start() override {
    *out_ << stamp(world()) << "scene \"" << world().activeSceneName() << "\" starts with " << world().objectCount()
          << " objects\n";
    invoke("linkTiles", 1.f, [this] { linkTiles(); });
    invoke("dropCrates", 1.5f, [this] { dropCrates(); });
    invoke("removeTile", 3.f, [this] { removeTile(); });
    startRoutine(countPolls());
  }

 private:
  // Each tile casts a short ray to each side, as the board's tiles find their neighbours.
  void linkTiles() {
    // Links are counted from both ends: a 4x4 board has 24 neighbouring pairs, which makes 48 when
    // each ray towards a neighbour finds it.
    int links = 0;
    for (GameObject* tile : world().findAllWithTag("Tile")) {
      auto* own = tile->getComponent<engine::BoxCollider>();
      for (const Vec3 dir : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(-1, 0, 0)}) {
        // The ray starts at the tile's centre, inside its own box. The neighbour's face is 3.5 -
        // 1.7 = 1.8 away, within the reach of 3.0, while the tile after it begins at 5.3.
        auto hit = world().physics().raycast(tile->position(), dir, 3.0f, own);
        if (hit && hit->object->compareTag("Tile")) ++links;
      }
    }
    *out_ << stamp(world()) << "tiles cast their rays: " << links << " neighbour links on a " << kSide << "x"
          << kSide << " board\n";
  }

  void dropCrates() {
    for (int i : {0, 5, 10}) {
      const Vec3 above = world().find("tile-" + std::to_string(i))->position() + Vec3(0.f, 12.f, 0.f);
      GameObject& crate = world().instantiate("crate", above);
      crate.setName("crate-" + std::to_string(i));
    }
    *out_ << stamp(world()) << "three crates dropped 12 units above tiles 0, 5 and 10\n";
  }

  void removeTile() {
    GameObject* tile = world().find("tile-5");
    *out_ << stamp(world()) << "tile-5 falls away under its crate\n";
    // Until now the tile had a collider but no body; with one it can fall. It is destroyed 1.5 s
    // later, about 4.5 s after the start.
    tile->addComponent<engine::Body>();
    world().destroy(*tile, 1.5f);
  }

  engine::Routine countPolls() {
    for (int i = 1; i <= 4; ++i) {
      co_await engine::waitSeconds(1.f);
      *out_ << stamp(world()) << "routine poll " << i << "\n";
    }
  }

  std::ostringstream* out_;
};

}  // namespace

void registerDemoScene(World& world, int number) {
  // The stream lives as long as the process-wide values, so it outlives the scene.
  world.registerScene(number, "demo", [](World& w) {
    std::ostringstream& out = w.globals<std::ostringstream>();
    w.registerTemplate("crate", [&out](World& ww) -> GameObject& {
      GameObject& crate = ww.createObject("crate");
      crate.addComponent<engine::BoxCollider>().size = {1.f, 1.f, 1.f};
      crate.addComponent<engine::Body>();
      crate.addComponent<Narrator>(out);
      return crate;
    });
    // i / 4 steps along x and i % 4 along z, so tile-5 stands at (7, 0, 7) and tiles 0, 5 and 10
    // lie on the diagonal.
    for (int i = 0; i < kSide * kSide; ++i) {
      GameObject& tile = w.createObject("tile-" + std::to_string(i));
      tile.setTag("Tile");
      tile.setPosition({kSpacing * static_cast<float>(i / kSide + 1), 0.f, kSpacing * static_cast<float>(i % kSide + 1)});
      tile.addComponent<engine::BoxCollider>().size = {3.4f, 0.5f, 3.4f};
    }
    w.createObject("director").addComponent<Director>(out);
  });
}

std::string runDemo(double seconds, unsigned seed, std::unique_ptr<engine::SettingsStore> settings) {
  engine::HeadlessRuntime rt({1.f / 30.f, seed});
  rt.world().setSettings(std::move(settings));
  engine::SettingsStore& stored = rt.world().settings();
  // A counter not stored yet reads as 0, so the first run is number 1.
  const int run = stored.getInt("demoRuns", 0) + 1;
  stored.setInt("demoRuns", run);
  std::ostringstream& out = rt.world().globals<std::ostringstream>();
  if (auto problem = stored.storageProblem()) out << "stored settings: " << *problem << "\n";
  out << "run number " << run << " on these stored settings\n";
  registerDemoScene(rt.world(), 0);
  rt.world().loadScene(0);
  rt.runSeconds(seconds);
  out << stamp(rt.world()) << "done after " << rt.framesRun() << " frames; " << rt.world().objectCount()
      << " objects remain\n";
  return out.str();
}

}  // namespace scenes
