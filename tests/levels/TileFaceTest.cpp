// What a tile's face shows: chosen from the colour the game paints (which stays on the slab, where
// the rules and the tools read it), the destination flag, whether the character has stood there
// and the weight. First the rule on its own, then on a real board played with swipes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/Rendering.h"
#include "engine/World.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "scenes/MatchSimulation.h"

using engine::Color;
using levels::Piastrella;

namespace {

void expectColour(const Color& got, const Color& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(TileFace, TheWeightsScaleRunsFromWhiteAtZeroToRedAtFifteen) {
  expectColour(Piastrella::coloreDelPeso(0.f), Color::white(), "0");
  expectColour(Piastrella::coloreDelPeso(15.f), Color::red(), "15");
  expectColour(Piastrella::coloreDelPeso(6.f), {1.f, 0.6f, 0.6f, 1.f}, "6");
  // The editor's rule as it stands: past 15 the green and blue go below 0 (the face clamps them).
  expectColour(Piastrella::coloreDelPeso(30.f), {1.f, -1.f, -1.f, 1.f}, "30");
}

TEST(TileFace, TheFaceFollowsThePaintedColourTheGoalAndTheWalk) {
  const Color gold = Piastrella::kColoreTraguardo;
  const Color trodden = Piastrella::kColoreCalpestata;
  struct Case {
    const char* what;
    Color painted;
    bool destination, trodden;
    int weight;
    std::string_view mesh;
    Color shown;
  } cases[] = {
      {"unpainted, weight 0", Color::white(), false, false, 0, Piastrella::kMeshFaccia, Color::white()},
      {"unpainted, weight 5", Color::white(), false, false, 5, Piastrella::kMeshFaccia, {1.f, 2.f / 3.f, 2.f / 3.f, 1.f}},
      {"unpainted, weight 15", Color::white(), false, false, 15, Piastrella::kMeshFaccia, Color::red()},
      {"unpainted, heavier than 15", Color::white(), false, false, 40, Piastrella::kMeshFaccia, Color::red()},
      {"a hole's weight", Color::white(), false, false, 1000, Piastrella::kMeshFaccia, Color::red()},
      {"walked on", Color::yellow(), false, true, 4, Piastrella::kMeshCalpestata, trodden},
      {"yellow, never walked on (the editor's destination)", Color::yellow(), false, false, 4, Piastrella::kMeshFaccia,
       Color::yellow()},
      {"the goal, painted yellow", Color::yellow(), true, false, 3, Piastrella::kMeshTraguardo, gold},
      {"the goal, landed on", Color::yellow(), true, true, 3, Piastrella::kMeshTraguardo, gold},
      {"the goal before it is painted", Color::white(), true, false, 15, Piastrella::kMeshTraguardo, Color::red()},
      {"the cheapest path", Color::green(), false, true, 2, Piastrella::kMeshFaccia, Color::green()},
      {"the goal on the cheapest path", Color::green(), true, true, 2, Piastrella::kMeshTraguardo, Color::green()},
      {"the weight flash", Color::blue(), false, true, 2, Piastrella::kMeshFaccia, Color::blue()},
      {"the editor's grey hole", Color::grey(), false, false, 1000, Piastrella::kMeshFaccia, Color::grey()},
  };
  for (const Case& c : cases) {
    const Piastrella::AspettoFaccia a = Piastrella::aspettoFaccia(c.painted, c.destination, c.trodden, c.weight, 1.f);
    EXPECT_EQ(a.mesh, c.mesh) << c.what;
    expectColour(a.colore, c.shown, c.what);
  }
  // A weight half hidden (at night) shows half its colour; hidden, none; the goal is not a weight.
  expectColour(Piastrella::aspettoFaccia(Color::white(), false, false, 15, 0.5f).colore, {1.f, 0.5f, 0.5f, 1.f}, "half");
  expectColour(Piastrella::aspettoFaccia(Color::white(), false, false, 15, 0.f).colore, Color::white(), "hidden");
  expectColour(Piastrella::aspettoFaccia(Color::yellow(), true, false, 15, 0.f).colore, gold, "the goal at night");
  // The goal and the walk are far apart on screen, and apart from an unpainted tile.
  auto distance = [](const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
  };
  EXPECT_GT(distance(gold, trodden), 0.4f);
  EXPECT_GT(distance(trodden, Color::white()), 0.3f);
}

struct Board {
  std::unique_ptr<scenes::MatchSimulation> sim;

  explicit Board(const std::string& codes) {
    scenes::SimOptions o;
    o.levelsText = levels::JSLevel(1, 4, codes, 0, 0.f, "", "", "").toJson();
    o.level = 1;
    sim = std::make_unique<scenes::MatchSimulation>(o);
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  Piastrella& tile(int i) { return *sim->gameManager()->piastrellaAt(i); }
  const engine::Renderer& face(int i) { return *tile(i).meshFaccia; }
  void until(double t) { sim->wait(t - sim->gameSeconds()); }
};

// A 2 x 2 board: the start 0, tile 1 ahead (weight 15), tile 2 to the right (weight 3), the goal 3.
TEST(TileFace, OnTheBoardTheSlabKeepsThePaintedColourAndTheFaceShowsTheLook) {
  Board b("S-V-0,V-15,V-3,D-V-5");
  b.until(4.0);  // the character has landed, the solver has painted the goal
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(b.tile(i).meshFaccia, nullptr) << i;
    EXPECT_EQ(&b.tile(i).meshFaccia->gameObject(), &b.tile(i).gameObject()) << "the face goes where the tile goes";
    EXPECT_EQ(b.tile(i).meshPiastrella->overlay(), b.tile(i).meshFaccia) << "drawn over the slab, in its place";
  }
  EXPECT_EQ(b.tile(0).meshPiastrella->color, Color::yellow()) << "the start, landed on, is painted yellow";
  EXPECT_EQ(b.face(0).mesh, Piastrella::kMeshCalpestata);
  EXPECT_EQ(b.tile(3).meshPiastrella->color, Color::yellow()) << "the solver paints the goal yellow";
  EXPECT_EQ(b.face(3).mesh, Piastrella::kMeshTraguardo);
  EXPECT_EQ(b.face(1).mesh, Piastrella::kMeshFaccia);
  expectColour(b.face(1).color, Color::red(), "weight 15");
  expectColour(b.face(2).color, Piastrella::coloreDelPeso(3.f), "weight 3");
  EXPECT_EQ(b.tile(1).meshPiastrella->color, Color::white()) << "the weight's colour is only drawn";

  // A step right: the tile is painted yellow and shows the walk; the goal keeps its pad.
  ASSERT_TRUE(b.sim->swipe(scenes::SimMove::Kind::Right));
  b.sim->wait(1.0);
  EXPECT_EQ(b.tile(2).meshPiastrella->color, Color::yellow());
  EXPECT_EQ(b.face(2).mesh, Piastrella::kMeshCalpestata);
  EXPECT_EQ(b.face(3).mesh, Piastrella::kMeshTraguardo);

  // The weight flash: blue, then white again as the rules say, so the face shows the halved weight.
  b.tile(2).setPesoPiastrella(std::int32_t{8});
  b.tile(2).coloraPiastrellaPower();
  expectColour(b.face(2).color, Color::blue(), "during the flash");
  b.tile(2).coloraPiastrellaPowerRipristina();
  EXPECT_EQ(b.tile(2).meshPiastrella->color, Color::white());
  EXPECT_EQ(b.face(2).mesh, Piastrella::kMeshFaccia);
  expectColour(b.face(2).color, Piastrella::coloreDelPeso(4.f), "8 halved");

  // An enemy's change of weight shows at once.
  b.tile(1).setPesoPiastrella(std::int32_t{0});
  expectColour(b.face(1).color, Color::white(), "weight 0");
}

}  // namespace
