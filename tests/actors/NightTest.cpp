// The dark of a night level as a player sees it: the weights show only near the character, the
// scene's ambient light goes dark, the lantern and the star glow; the light power-up brings the
// whole board back. A day level is left as it is.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "actors/BuioNotte.h"
#include "actors/Player.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "progress/StatoSalvato.h"
#include "scenes/MatchSimulation.h"

namespace {

// 5 x 5, the character starting at tile 0 (a corner), the star at tile 24 (the opposite corner).
std::string board(bool night) {
  std::string codes;
  for (int i = 0; i < 25; ++i) codes += std::string(i ? "," : "") + (i == 0 ? "S-V-0" : i == 24 ? "D-V-1" : "V-1");
  return levels::JSLevel(1, 25, codes, 20, 0.f, "", night ? "LOFF" : "", "PL").toJson();
}

struct Match {
  std::unique_ptr<scenes::MatchSimulation> sim;
  Match(bool night, const char* moves) {
    scenes::SimOptions o;
    o.levelsText = board(night);
    std::string error;
    o.moves = *scenes::parseMoves(moves, error);
    o.maxSeconds = 12.0;  // no move ends the match: the run stops here
    sim = std::make_unique<scenes::MatchSimulation>(o);
    sim->world().settings().setInt("powLuci", 1);
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  levels::GameManager& gm() { return *sim->gameManager(); }
  float alpha(int tile) { return gm().piastrellaAt(tile)->lblPesoPiastrella->color.a; }
  engine::Color ambient() { return sim->world().findComponent<engine::Environment>()->ambient; }
  float brightness(engine::Color c) { return c.r + c.g + c.b; }
  float light(const char* object) {
    for (engine::Light* l : sim->world().findComponents<engine::Light>())
      if (l->gameObject().name() == object) return l->intensity;
    return -1.f;
  }
};

TEST(Night, OnlyWhatIsNearTheCharacterShowsUntilTheLightPowerUp) {
  struct Case {
    bool night;
    const char* moves;
    bool dark;  // far weights hidden, ambient dark, lantern and star lit
  } cases[] = {{true, "wait:8", true}, {true, "wait:6 use:PL wait:4", false}, {false, "wait:8", false}};
  for (const Case& c : cases) {
    Match m(c.night, c.moves);
    std::string error;
    ASSERT_TRUE(m.sim->run(error)) << error;
    const std::string what = std::string(c.night ? "night" : "day") + " after " + c.moves;
    EXPECT_NEAR(m.alpha(0), 1.f, 0.01f) << what << ": the character's own tile";
    EXPECT_NEAR(m.alpha(1), 1.f, 0.01f) << what << ": a neighbour";
    // Tile 12 is the middle, 7 units away on both axes; tile 24 the far corner.
    for (int far : {12, 24}) EXPECT_NEAR(m.alpha(far), c.dark ? 0.f : 1.f, 0.02f) << what << ": tile " << far;
    if (c.dark) {
      EXPECT_LT(m.brightness(m.ambient()), 0.3f) << what;
      EXPECT_GT(m.light("Lanterna"), 2.5f) << what;
      EXPECT_GT(m.light("LuceStella"), 1.5f) << what;
    } else {
      EXPECT_GT(m.brightness(m.ambient()), 1.f) << what;
      EXPECT_LT(m.light("Lanterna"), 0.5f) << what;
      EXPECT_LT(m.light("LuceStella"), 0.5f) << what;
    }
  }
}

// A weight's colour on the tile's face is part of the weight: the night hides it with the number,
// so a far heavy tile looks like any other until the light power-up.
TEST(Night, AFarWeightsColourHidesWithItsNumber) {
  std::string codes;
  for (int i = 0; i < 25; ++i) codes += std::string(i ? "," : "") + (i == 0 ? "S-V-0" : i == 24 ? "D-V-1" : "V-15");
  struct Case {
    bool night;
    const char* moves;
    bool hidden;
  } cases[] = {{true, "wait:8", true}, {true, "wait:6 use:PL wait:4", false}, {false, "wait:8", false}};
  for (const Case& c : cases) {
    scenes::SimOptions o;
    o.levelsText = levels::JSLevel(1, 25, codes, 20, 0.f, "", c.night ? "LOFF" : "", "PL").toJson();
    std::string error;
    o.moves = *scenes::parseMoves(c.moves, error);
    o.maxSeconds = 12.0;
    scenes::MatchSimulation sim(o);
    sim.world().settings().setInt("powLuci", 1);
    ASSERT_TRUE(sim.load(error)) << error;
    ASSERT_TRUE(sim.run(error)) << error;
    const std::string what = std::string(c.night ? "night" : "day") + " after " + c.moves;
    auto face = [&](int i) { return sim.gameManager()->piastrellaAt(i)->meshFaccia->color; };
    EXPECT_LT(face(1).g, 0.05f) << what << ": the neighbour's 15 is red";
    EXPECT_NEAR(face(12).g, c.hidden ? 1.f : 0.f, 0.05f) << what << ": the middle's 15";
    EXPECT_EQ(sim.gameManager()->piastrellaAt(12)->meshPiastrella->color, engine::Color::white())
        << what << ": the tile's own colour is the game's, untouched";
  }
}

TEST(Night, TheWeightsFadeWithTheDistanceFromTheCharacter) {
  actors::BuioNotte dark;
  dark.raggioVisibile = 4.5f;
  dark.raggioBuio = 7.f;
  const struct {
    float distance, shown;
  } cases[] = {{0.f, 1.f}, {3.5f, 1.f}, {4.5f, 1.f}, {4.95f, 0.82f}, {5.75f, 0.5f}, {7.f, 0.f}, {10.5f, 0.f}};
  for (const auto& c : cases) EXPECT_NEAR(dark.visibilitaA(c.distance), c.shown, 0.01f) << c.distance;
}

}  // namespace
