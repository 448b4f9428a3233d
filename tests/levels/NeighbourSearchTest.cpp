// When the tiles look for their neighbours: 1 s after each one starts, in the order they started,
// with a call anything else scheduled for the same moment keeping its place among the searches,
// and with a tile destroyed before then left out (whichever tile it is).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/HeadlessRuntime.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "levels/Piastrella.h"

namespace {

using engine::GameObject;
using levels::Piastrella;
using levels::VICINI;

constexpr float kDt = 1.f / 30.f;

// A component that schedules one call for 1 s after it starts.
class DelayedProbe : public engine::Component {
 public:
  std::function<void()> call;

 protected:
  void start() override {
    invoke("probe", 1.f, [this] { call(); });
  }
};

struct Row {
  engine::World world;

  // A tile at column x of a row along +x, 3.5 apart, as the board lays them out.
  Piastrella& tile(int x) {
    GameObject& o = world.createObject("Piastrella");
    o.setTag("Piastrella");
    o.setPosition({3.5f * static_cast<float>(x + 1), 0.f, 3.5f});
    o.addComponent<engine::BoxCollider>().size = {3.4f, 0.5f, 3.4f};
    o.addComponent<engine::Renderer>("slab");
    return o.addComponent<Piastrella>();
  }
  void runUntil(double t) {
    while (world.time().time + 1e-9 < t) world.step(kDt);
  }
};

bool linked(const Piastrella& p) {
  for (const auto& v : p.pVicine)
    if (v) return true;
  return false;
}

TEST(NeighbourSearch, TilesOfOneFrameLinkAtOneSecondAndADestroyedOneIsLeftOutEvenTheFirst) {
  for (int destroyed : {0, 1, 3}) {
    SCOPED_TRACE("destroyed tile " + std::to_string(destroyed));
    Row r;
    std::vector<Piastrella*> tiles;
    r.world.construct([&] {
      for (int x = 0; x < 4; ++x) tiles.push_back(&r.tile(x));
    });
    r.world.step(kDt);  // they start
    r.world.destroy(tiles[static_cast<std::size_t>(destroyed)]->gameObject());
    r.runUntil(1.0 - kDt);
    for (const Piastrella* p : tiles) {
      if (p != tiles[static_cast<std::size_t>(destroyed)]) {
        EXPECT_FALSE(linked(*p)) << "not before 1 s";
      }
    }
    r.runUntil(1.0);
    for (int x = 0; x < 4; ++x) {
      if (x == destroyed) continue;
      const Piastrella& p = *tiles[static_cast<std::size_t>(x)];
      EXPECT_EQ(p.getPiastrelleVicini(VICINI::SINISTRA, true), x > 0 && x - 1 != destroyed ? tiles[static_cast<std::size_t>(x - 1)] : nullptr) << x;
      EXPECT_EQ(p.getPiastrelleVicini(VICINI::DESTRA, true), x < 3 && x + 1 != destroyed ? tiles[static_cast<std::size_t>(x + 1)] : nullptr) << x;
    }
  }
}

TEST(NeighbourSearch, ACallScheduledBetweenTwoTilesForTheSameMomentRunsBetweenTheirSearches) {
  Row r;
  Piastrella* a = nullptr;
  Piastrella* b = nullptr;
  std::vector<std::string> seen;
  r.world.construct([&] {
    a = &r.tile(0);
    GameObject& between = r.world.createObject("between");
    between.addComponent<DelayedProbe>().call = [&] {
      seen.push_back(std::string(linked(*a) ? "a linked" : "a alone") + ", " + (linked(*b) ? "b linked" : "b alone"));
    };
    b = &r.tile(1);
  });
  r.runUntil(1.0);
  EXPECT_EQ(seen, std::vector<std::string>{"a linked, b alone"});
  EXPECT_TRUE(linked(*b));
}

TEST(NeighbourSearch, ATileThatStartsLaterLooksOneSecondAfterItsOwnStart) {
  Row r;
  Piastrella* first = nullptr;
  r.world.construct([&] { first = &r.tile(0); });
  r.runUntil(0.5);
  Piastrella* later = nullptr;
  r.world.construct([&] { later = &r.tile(1); });
  r.world.step(kDt);  // it starts now
  const double started = r.world.time().time;
  r.runUntil(1.0);
  EXPECT_EQ(first->getPiastrelleVicini(VICINI::DESTRA, true), later) << "the later tile was there when the first looked";
  EXPECT_EQ(later->getPiastrelleVicini(VICINI::SINISTRA, true), nullptr);
  r.runUntil(started + 1.0 - kDt);
  EXPECT_EQ(later->getPiastrelleVicini(VICINI::SINISTRA, true), nullptr) << "not before its own second";
  r.runUntil(started + 1.0);
  EXPECT_EQ(later->getPiastrelleVicini(VICINI::SINISTRA, true), first);
}

}  // namespace
