// The play scene's settings menu is a pause: while it or its exit confirmation is open nothing of
// the match moves, and its button shows only while a match is being played.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "match/GestTimer.h"
#include "progress/GestPanelMenuSetting.h"
#include "scenes/MatchSimulation.h"

namespace {

using Kind = scenes::SimMove::Kind;

struct Match {
  std::unique_ptr<scenes::MatchSimulation> sim;
  explicit Match(const levels::JSLevel& level) {
    scenes::SimOptions o;
    o.levelsText = level.toJson();
    sim = std::make_unique<scenes::MatchSimulation>(o);
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  engine::World& world() { return sim->world(); }
  actors::Player& player() { return *sim->player(); }
  progress::GestPanelMenuSetting& menu() { return *world().findComponent<progress::GestPanelMenuSetting>(); }
  bool click(const char* name) {
    engine::GameObject* o = world().find(name);
    auto* b = o ? o->getComponent<engine::ui::Button>() : nullptr;
    return b && o->activeInHierarchy() && b->click();
  }
  bool shown(const char* name) {
    const engine::GameObject* o = world().find(name);
    return o && o->activeInHierarchy();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) sim->runtime().stepFrame();
  }
};

// 3 x 3, start at 0, destination at 8, a move timer of 1 s and a bunny on tile 4.
levels::JSLevel timedLevel() {
  return levels::JSLevel(1, 9, "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 200, 1.f, "B-4", "", "");
}

TEST(PauseMenu, WhileTheMenuIsOpenTheTimerTheEnemiesAndTheSwipesStandStill) {
  Match m(timedLevel());
  m.sim->wait(6.0);
  ASSERT_TRUE(m.player().partitaIniziata);
  ASSERT_TRUE(m.player().puoiMuoverti);
  // Paused with the move timer counting: ten seconds cost nothing, and a swipe is not taken.
  ASSERT_TRUE(m.click("btnMenuSetting"));
  EXPECT_TRUE(m.menu().inPausa());
  const std::int32_t energy = m.player().energia;
  const float timeLeft = m.world().findComponent<match::GestTimer>()->timeRestante;
  m.frames(10 * 30);
  EXPECT_EQ(m.player().energia, energy) << "the move timer cost energy during the pause";
  EXPECT_EQ(m.world().findComponent<match::GestTimer>()->timeRestante, timeLeft);
  const int tile = m.player().piastrellaAttuale->idPiastrella;
  engine::Vec2 at{360.f, 640.f};
  for (int f = 0; f < 12; ++f) {
    engine::InputFrame in;
    const engine::Vec2 d = f == 0 ? engine::Vec2(0.f) : engine::Vec2(20.f, 0.f);
    at += d;
    in.touches.push_back({0, f == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved, at, d});
    m.sim->runtime().setNextInput(std::move(in));
    m.frames(1);
  }
  m.frames(30);
  EXPECT_TRUE(m.player().puoiMuoverti) << "a swipe was taken during the pause";
  EXPECT_EQ(m.player().piastrellaAttuale->idPiastrella, tile);
  ASSERT_TRUE(m.click("btnMenuSetting"));
  EXPECT_FALSE(m.menu().inPausa());

  // A move, then the menu at once: the enemies' turn, due half a second after the move, waits.
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  const auto& bunny = *m.player().lstEnemy.at(0)->getComponent<actors::Enemy>();
  const int bunnyTile = bunny.piastrellaAttuale ? bunny.piastrellaAttuale->idPiastrella : -1;
  ASSERT_TRUE(m.click("btnMenuSetting"));
  m.frames(10 * 30);
  EXPECT_EQ(bunny.piastrellaAttuale ? bunny.piastrellaAttuale->idPiastrella : -1, bunnyTile) << "the bunny moved";
  EXPECT_FALSE(m.player().puoiMuoverti) << "the move did not wait either";
  // Closed again, the match goes on: the move ends and the timer bites within a few seconds.
  ASSERT_TRUE(m.click("btnMenuSetting"));
  const std::int32_t afterMove = m.player().energia;
  m.sim->wait(4.0);
  EXPECT_TRUE(m.player().puoiMuoverti);
  EXPECT_LT(m.player().energia, afterMove);
}

TEST(PauseMenu, TheExitConfirmationKeepsThePauseUntilThePlayerDecides) {
  struct Case {
    const char* answer;
    bool levelFailed;
  } cases[] = {{"btnContinueGame", false}, {"btnConfirmExitGame", true}};
  for (const Case& c : cases) {
    Match m(timedLevel());
    m.sim->wait(6.0);
    ASSERT_TRUE(m.click("btnMenuSetting"));
    m.frames(15);
    ASSERT_TRUE(m.click("btnExitGame"));
    m.frames(15);
    EXPECT_TRUE(m.menu().inPausa()) << c.answer;
    const std::int32_t energy = m.player().energia;
    m.frames(5 * 30);
    EXPECT_EQ(m.player().energia, energy) << c.answer;
    ASSERT_TRUE(m.click(c.answer)) << c.answer;
    EXPECT_FALSE(m.menu().inPausa()) << c.answer;
    m.sim->wait(2.0);
    EXPECT_EQ(m.shown("LevelFailedPanel"), c.levelFailed) << c.answer;
    EXPECT_EQ(m.world().timeScale(), 1.f) << c.answer;
  }
}

TEST(PauseMenu, TheButtonShowsOnlyWhileAMatchIsPlayed) {
  struct Case {
    const char* moves;
    const char* panel;
  } cases[] = {{"up up", "WinPanel"}, {"right", "LosePanel"}};
  for (const Case& c : cases) {
    // 3 x 3: up twice is the cheap way to the destination; a step right, onto a 9, runs out of energy.
    Match m(levels::JSLevel(1, 9, "S-V-0,V-1,D-V-1,V-9,V-9,V-1,V-9,V-9,V-9", 20, 0.f, "", "", ""));
    m.sim->wait(4.0);
    EXPECT_TRUE(m.shown("btnMenuSetting")) << c.moves;
    std::string error;
    const auto moves = scenes::parseMoves(c.moves, error);
    ASSERT_TRUE(moves) << error;
    for (const auto& move : *moves) ASSERT_TRUE(m.sim->swipe(move.kind)) << c.moves;
    m.sim->wait(8.0);
    ASSERT_TRUE(m.shown(c.panel)) << c.moves;
    EXPECT_FALSE(m.shown("btnMenuSetting")) << "the button shows over the " << c.panel;
  }
}

}  // namespace
