// What the play scene's camera shows a player: a match opens on the whole board from above, with
// the start and the star in sight on a tall phone and on a wide screen alike, and comes down to the
// close view by itself unless the player asks to stay up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/Player.h"
#include "actors/SmoothFollow.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "scenes/MatchSimulation.h"

namespace {

struct Sight {
  float across;  // the point's distance from the middle of the picture, as a share of its half-width
  float up;      // the same, of its half-height
  bool inFront;
  bool seen() const { return inFront && std::abs(across) <= 1.f && std::abs(up) <= 1.f; }
};

// Where a world point falls in the main camera's picture on a screen of that width / height, with
// the front end's lens (engine::Lens).
Sight sightOf(const engine::World& w, engine::Vec3 point, float aspect) {
  const engine::GameObject& cam = *w.findWithTag("MainCamera");
  const engine::Vec3 local = glm::inverse(cam.rotation()) * (point - cam.position());
  const float halfUp = std::max(std::tan(glm::radians(engine::Lens::kVerticalDegrees * 0.5f)),
                                std::tan(glm::radians(engine::Lens::kMinHorizontalDegrees * 0.5f)) / aspect);
  const float halfAcross = halfUp * aspect;
  return {local.x / local.z / halfAcross, local.y / local.z / halfUp, local.z > 0.f};
}

// A square board of `side` x `side` tiles, the start in one corner and the destination in the
// opposite one, the start on the far row seen from the close view.
std::string cornerToCorner(int side) {
  const int n = side * side;
  std::string codes;
  for (int i = 0; i < n; ++i) {
    if (i > 0) codes += ",";
    codes += i == n - 1 ? "S-V-0" : i == 0 ? "D-V-2" : "V-1";
  }
  return levels::JSLevel(1, n, codes, 20, 0.f, "", "", "").toJson();
}

struct Match {
  std::unique_ptr<scenes::MatchSimulation> sim;
  explicit Match(const std::string& text) {
    scenes::SimOptions o;
    o.levelsText = text;
    sim = std::make_unique<scenes::MatchSimulation>(o);
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  engine::World& world() { return sim->world(); }
  actors::SmoothFollow& camera() { return *world().findWithTag("MainCamera")->getComponent<actors::SmoothFollow>(); }
  void until(double t) { sim->wait(t - sim->gameSeconds()); }
  // The four top corners of every tile.
  std::vector<engine::Vec3> tileCorners() {
    std::vector<engine::Vec3> out;
    for (const auto& t : sim->gameManager()->listPiastrelle)
      for (float dx : {-1.7f, 1.7f})
        for (float dz : {-1.7f, 1.7f}) out.push_back(t->position() + engine::Vec3(dx, 0.25f, dz));
    return out;
  }
};

constexpr float kTall = 720.f / 1280.f;
constexpr float kWide = 1280.f / 720.f;

TEST(OpeningView, TheMatchOpensOnTheWholeBoardWithTheStartAndTheStarInSight) {
  for (int side : {2, 4, 5, 7}) {
    Match m(cornerToCorner(side));
    m.until(2.5);  // the character has landed, the enemies have dropped, no move yet
    const auto* gm = m.sim->gameManager();
    for (float aspect : {kTall, kWide}) {
      float farthest = 0.f;
      for (const engine::Vec3& corner : m.tileCorners()) {
        const Sight s = sightOf(m.world(), corner, aspect);
        EXPECT_TRUE(s.seen()) << side << " x " << side << " at aspect " << aspect << ": a tile corner is out of the picture";
        farthest = std::max(farthest, std::abs(s.across));
      }
      // The top view is no higher than it needs: on a tall screen the board runs nearly edge to edge.
      if (aspect == kTall) {
        EXPECT_GT(farthest, 0.8f) << side << " x " << side << ": the board fills too little of the width";
      }
      const engine::Vec3 start = gm->piastrellaAt(side * side - 1)->centro();
      const engine::Vec3 goal = gm->piastrellaAt(0)->centro();
      EXPECT_TRUE(sightOf(m.world(), start, aspect).seen()) << side;
      EXPECT_TRUE(sightOf(m.world(), goal, aspect).seen()) << side;
    }
  }
}

TEST(OpeningView, AfterTheOpeningTheCameraComesDownToTheCloseViewOverTheCharacter) {
  Match m(cornerToCorner(4));
  m.until(5.9);
  const float top = m.camera().height;
  EXPECT_GT(top, m.camera().sogliaVistaAlto) << "still up while the board is set and the light comes up";
  m.until(10.0);
  EXPECT_NEAR(m.camera().height, 5.f, 0.3f);
  EXPECT_NEAR(m.camera().distance, 8.f, 0.6f);
  // Close again, it frames the character, who starts on the far row.
  const engine::Vec3 character = m.sim->player()->gameObject().position();
  const Sight s = sightOf(m.world(), character, kTall);
  EXPECT_TRUE(s.seen());
  EXPECT_LT(std::abs(s.across), 0.1f);
}

TEST(OpeningView, APlayerWhoPinchesDuringTheOpeningStaysUp) {
  Match m(cornerToCorner(4));
  m.until(6.3);  // the descent has just begun
  ASSERT_TRUE(m.camera().staScendendo());
  // A pinch: two fingers coming together over a few frames.
  auto& script = m.sim->runtime().script();
  const std::uint64_t next = m.world().time().frame + 1;
  for (std::uint64_t f = 0; f < 4; ++f) {
    const float step = static_cast<float>(f);
    engine::Touch a;
    engine::Touch b;
    a.fingerId = 0;
    b.fingerId = 1;
    a.position = {200.f + 10.f * step, 600.f};
    b.position = {500.f - 10.f * step, 600.f};
    a.delta = f == 0 ? engine::Vec2(0.f) : engine::Vec2(10.f, 0.f);
    b.delta = f == 0 ? engine::Vec2(0.f) : engine::Vec2(-10.f, 0.f);
    a.phase = b.phase = f == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved;
    script.addTouch(next + f, a);
    script.addTouch(next + f, b);
  }
  m.until(11.0);
  EXPECT_FALSE(m.camera().staScendendo());
  EXPECT_GT(m.camera().height, m.camera().sogliaVistaAlto) << "the pinch kept the top view";
}

}  // namespace
