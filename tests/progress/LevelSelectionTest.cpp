// The level selection of the start scene: the frontier, the buttons and paging, and what it does
// when the player comes back from a match: the played level, the animation of the stars just
// earned, the step forward to a newly unlocked level.

#include <gtest/gtest.h>

#include <string>

#include "StartSceneHarness.h"
#include "engine/Input.h"
#include "progress/LevelManager.h"
#include "match/GameOverManager.h"
#include "levels/GameManager.h"

using starttest::StartHarness;
using Kind = scenes::SimMove::Kind;

namespace {

TEST(LevelSelection, TheFirstShowingIsTheFrontierWithItsButtons) {
  struct Case {
    const char* progress;
    const char* level;
    bool back, forward;
  } cases[] = {
      {"0-", "1", false, false},
      {"x-", "1", false, false},   // a one-character remainder that is not a positive number
      {"2-", "2", true, false},
      {"3-2-", "3", true, false},
      {"10-", "2", true, false},   // two characters: one level, whatever it says
      {"3-x-1-", "4", true, false},
  };
  for (const auto& c : cases) {
    StartHarness h(starttest::levelsText(5));
    h.given(5, std::nullopt, c.progress);
    h.open();
    EXPECT_EQ(h.text("lblLevelSelect"), c.level) << c.progress;
    EXPECT_EQ(std::to_string(h.sv().numLVLattuale), c.level) << c.progress;
    EXPECT_EQ(h.stars(), "bbb") << c.progress << ": the frontier has no stars yet";
    EXPECT_EQ(h.starsAnimating(), "") << c.progress;
    EXPECT_EQ(h.reachable("btnIndietro"), c.back) << c.progress;
    EXPECT_EQ(h.click("btnIndietro"), c.back) << c.progress;
    // Forward is tried from where back left the selection.
    EXPECT_EQ(h.click("btnAvanti"), c.back) << c.progress << ": forward leads back to the frontier";
    EXPECT_EQ(h.text("lblLevelSelect"), c.level) << c.progress;
    EXPECT_FALSE(h.reachable("btnAvanti")) << c.progress << ": never past the frontier";
  }
}

TEST(LevelSelection, PagingShowsEachLevelsStarsAndPublishesTheChoice) {
  StartHarness h(starttest::levelsText(5));
  h.given(5, std::nullopt, "3-1-x-2-");
  h.open();
  ASSERT_EQ(h.text("lblLevelSelect"), "5");
  struct Step {
    const char* button;
    const char* level;
    const char* stars;
    bool backTakes, forwardTakes;
  } steps[] = {
      {"btnIndietro", "4", "wwb", true, true},
      {"btnIndietro", "3", "bbb", true, true},  // a piece that is not a number reads as no stars
      {"btnIndietro", "2", "wbb", true, true},
      {"btnIndietro", "1", "www", false, true},
      {"btnAvanti", "2", "wbb", true, true},
      {"btnAvanti", "3", "bbb", true, true},
      {"btnAvanti", "4", "wwb", true, true},
      {"btnAvanti", "5", "bbb", true, false},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(h.click(s.button)) << s.button << " to " << s.level;
    EXPECT_EQ(h.text("lblLevelSelect"), s.level);
    EXPECT_EQ(std::to_string(h.sv().numLVLattuale), s.level);
    EXPECT_EQ(h.stars(), s.stars) << s.level;
    EXPECT_EQ(h.button("btnIndietro")->interactable, s.backTakes) << s.level;
    EXPECT_EQ(h.button("btnAvanti")->interactable, s.forwardTakes) << s.level;
  }
}

TEST(LevelSelection, BackFromAMatchShowsThePlayedLevelAndAnimatesNewStars) {
  struct Case {
    const char* name;
    const char* progress;  // after the match
    int played;
    int newStars;
    const char* animating;
    bool steps;
    const char* afterStep;
  } cases[] = {
      {"first completion of level 3 with 2 stars", "3-2-2-", 3, 2, "01", true, "4"},
      {"an improved replay of level 1 with later levels done", "3-2-1-", 1, 3, "012", true, "2"},
      {"an improved replay of level 2", "3-3-1-", 2, 3, "012", false, "2"},
      {"a loss, or a win that did not improve", "3-2-", 2, 0, "", false, "2"},
  };
  for (const auto& c : cases) {
    StartHarness h(starttest::levelsText(5));
    h.given(5, std::nullopt, c.progress);
    h.sv().livelloCaricato = levels::JSLevel(c.played, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "");
    h.sv().nuoveStelleOttenute = c.newStars;
    h.open(0.1);
    const std::string played = std::to_string(c.played);
    EXPECT_EQ(h.text("lblLevelSelect"), played) << c.name;
    EXPECT_EQ(h.starsAnimating(), c.animating) << c.name;
    EXPECT_EQ(h.sv().nuoveStelleOttenute, 0) << c.name;
    if (c.steps) {
      EXPECT_FALSE(h.button("btnAvanti")->interactable) << c.name << ": while the stars animate";
    }
    h.wait(1.2);
    EXPECT_EQ(h.text("lblLevelSelect"), played) << c.name << ": not before 1.45 s";
    h.wait(0.3);
    EXPECT_EQ(h.text("lblLevelSelect"), c.afterStep) << c.name;
    EXPECT_EQ(std::to_string(h.sv().numLVLattuale), c.afterStep) << c.name;
    EXPECT_EQ(h.starsAnimating(), "") << c.name;
    if (c.steps) {
      EXPECT_TRUE(h.button("btnIndietro")->interactable) << c.name;
      EXPECT_FALSE(h.reachable("btnAvanti")) << c.name << ": forward stays off after the step";
      ASSERT_TRUE(h.click("btnIndietro")) << c.name;
      EXPECT_EQ(h.text("lblLevelSelect"), played) << c.name;
      EXPECT_TRUE(h.button("btnAvanti")->interactable) << c.name << ": until back is used";
    }
  }
  // Without a step, forward works as paging says: off at the frontier, on below it.
  StartHarness h(starttest::levelsText(5));
  h.given(5, std::nullopt, "3-3-1-");
  h.sv().livelloCaricato = levels::JSLevel(2, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "");
  h.open();
  EXPECT_EQ(h.stars(), "www");
  EXPECT_TRUE(h.click("btnAvanti"));
  EXPECT_EQ(h.stars(), "wbb");
}

// The whole way round with real input: the start scene, the tutorial, a match won with real swipes,
// the win panel, and the start scene again with the new stars and the next level.
TEST(LevelSelection, AWonFirstMatchComesBackAnimatedAndStepsToLevelTwo) {
  StartHarness h(starttest::levelsText(3));
  h.open();
  ASSERT_EQ(h.store().getInt("nVite"), 5);
  ASSERT_TRUE(h.click("btnStartGame"));
  h.wait(1.1);
  for (int page = 1; page <= 4; ++page) {
    ASSERT_TRUE(h.click("btnContinueTutorial" + std::to_string(page))) << page;
    h.wait(0.3);
  }
  h.wait(0.3);
  ASSERT_EQ(h.world().activeSceneName(), "p1");
  EXPECT_EQ(h.store().getInt("nVite"), 4);
  ASSERT_TRUE(h.sim->swipe(Kind::Up));
  ASSERT_TRUE(h.sim->swipe(Kind::Right));
  h.wait(3.0);
  auto* gom = h.sim->gameManager()->getComponent<match::GameOverManager>();
  ASSERT_TRUE(gom->partitaFinita());
  ASSERT_TRUE(gom->vinta());
  EXPECT_EQ(gom->stelle(), 3);
  EXPECT_EQ(h.store().getString("statusLVL"), "3-");
  EXPECT_EQ(h.store().getInt("nVite"), 5);

  h.wait(0.5);
  ASSERT_TRUE(h.click("btnWinPanelContinue"));
  h.wait(0.6);
  ASSERT_EQ(h.world().activeSceneName(), "StartMenuScene");
  EXPECT_EQ(h.text("lblLevelSelect"), "1");
  EXPECT_EQ(h.stars(), "www");
  EXPECT_EQ(h.starsAnimating(), "012");
  h.wait(1.5);
  EXPECT_EQ(h.text("lblLevelSelect"), "2");
  EXPECT_EQ(h.stars(), "bbb");
  EXPECT_FALSE(h.reachable("btnAvanti"));
  EXPECT_EQ(h.text("lblNLifeOnUI"), "5");
}

// A retry without lives comes back to the start scene with the panel for the end of lives open.
TEST(LevelSelection, ARetryWithoutLivesComesBackToThePanelForTheEndOfLives) {
  // Level 1 with no spare energy: right then up, the dear way, runs out before the star.
  StartHarness h(levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 0, 0.f, "", "", "").toJson() + "\n" +
                 starttest::smallLevel(2));
  h.given(1, std::nullopt, "0-");
  h.open();
  ASSERT_TRUE(h.click("btnStartGame"));
  h.wait(1.1);
  for (int page = 1; page <= 4; ++page) {
    ASSERT_TRUE(h.click("btnContinueTutorial" + std::to_string(page)));
    h.wait(0.3);
  }
  h.wait(0.3);
  ASSERT_EQ(h.world().activeSceneName(), "p1");
  ASSERT_EQ(h.store().getInt("nVite"), 0);
  auto* gom = h.sim->gameManager()->getComponent<match::GameOverManager>();
  ASSERT_TRUE(h.sim->swipe(Kind::Right));
  ASSERT_TRUE(h.sim->swipe(Kind::Up));
  h.wait(6.5);  // the loss comes 3 s after the death, its panel 2 s later
  ASSERT_TRUE(gom->partitaFinita());
  ASSERT_FALSE(gom->vinta());
  ASSERT_TRUE(h.click("btnLosePanelClose"));
  h.wait(1.5);
  ASSERT_TRUE(h.click("btnRetryLevel"));
  h.wait(1.2);
  ASSERT_EQ(h.world().activeSceneName(), "StartMenuScene");
  h.wait(0.5);
  EXPECT_TRUE(h.shown("PanelEndLife"));
  EXPECT_FALSE(h.shown("PanelSelectLevel"));
  EXPECT_EQ(h.text("lblTitoloEndLife"), "NO more lives");
  EXPECT_FALSE(h.sv().mostraPanelViteFinite);
  EXPECT_FALSE(h.button("btnGetMoreLifeOnUI")->interactable);
  EXPECT_EQ(h.text("lblLevelSelect"), "1") << "the selection behind it shows the played level";
}

}  // namespace

namespace {

// Progress with the first `completed` levels won with three stars each.
std::string completedLevels(int completed) {
  std::string progress;
  for (int i = 0; i < completed; ++i) progress += "3-";
  return progress.empty() ? "0-" : progress;
}

// A finger on a widget of the scene, frame by frame: down on it, held, lifted there.
class Finger {
 public:
  Finger(StartHarness& h, const std::string& widget) : h_(h) {
    engine::GameObject* o = h.world().find(widget);
    auto* rect = o ? o->getComponent<engine::ui::Rect>() : nullptr;
    EXPECT_TRUE(rect && rect->canvas()) << widget;
    if (rect && rect->canvas()) at_ = rect->canvas()->canvasToScreen(rect->drawnBox().center());
  }
  // The frame it touches down, then `frames` more frames held.
  void press(int frames) {
    step(true, true, false);
    for (int i = 0; i < frames; ++i) step(true, false, false);
  }
  // The frame it lifts, and one quiet frame after.
  void lift() {
    step(false, false, true);
    step(false, false, false);
  }

 private:
  void step(bool down, bool pressed, bool released) {
    engine::InputFrame f;
    f.pointerDown = down;
    f.pointerPressed = pressed;
    f.pointerReleased = released;
    f.pointerPosition = at_;
    h_.sim->runtime().setNextInput(std::move(f));
    h_.sim->runtime().stepFrame();
  }
  StartHarness& h_;
  engine::Vec2 at_{0.f};
};

}  // namespace

TEST(LevelSelection, TheJumpsLeadToLevelOneAndToTheFrontier) {
  struct Case {
    int completed;
    const char* first;     // shown at the first showing: the frontier
    bool firstTakes;       // the jump to level 1 takes a tap there
    const char* lastShown;  // after the jump to level 1 and back to the frontier
  } cases[] = {
      {0, "1", false, "1"},
      {1, "2", true, "2"},
      {39, "40", true, "40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.completed);
    StartHarness h(starttest::levelsText(45));
    h.given(5, std::nullopt, completedLevels(c.completed));
    h.open();
    ASSERT_EQ(h.text("lblLevelSelect"), c.first);
    EXPECT_FALSE(h.reachable("btnUltimo")) << "already at the frontier";
    EXPECT_EQ(h.click("btnPrimo"), c.firstTakes);
    EXPECT_EQ(h.text("lblLevelSelect"), "1");
    EXPECT_EQ(h.sv().numLVLattuale, 1);
    EXPECT_EQ(h.stars(), c.completed > 0 ? "www" : "bbb");
    EXPECT_FALSE(h.reachable("btnPrimo"));
    EXPECT_FALSE(h.reachable("btnIndietro"));
    EXPECT_EQ(h.reachable("btnAvanti"), c.completed > 0);
    EXPECT_EQ(h.click("btnUltimo"), c.completed > 0);
    EXPECT_EQ(h.text("lblLevelSelect"), c.lastShown);
    EXPECT_EQ(std::to_string(h.sv().numLVLattuale), c.lastShown);
    EXPECT_EQ(h.stars(), "bbb") << "the frontier has no stars yet";
    EXPECT_FALSE(h.reachable("btnAvanti"));
    EXPECT_FALSE(h.reachable("btnUltimo"));
    EXPECT_EQ(h.reachable("btnIndietro"), c.completed > 0);
    EXPECT_EQ(h.reachable("btnPrimo"), c.completed > 0);
  }
}

TEST(LevelSelection, AHeldArrowStepsQuickerTheLongerItIsHeld) {
  using progress::LevelManager;
  // The first extra step after 0.4 s, then 0.25 s, each interval 0.8 of the last, never under
  // 0.05 s (from the tenth step on): 39 steps, level 1 to level 40, in under 3 s.
  struct Case {
    int step;
    float at;
  } cases[] = {{1, 0.4f}, {2, 0.65f}, {3, 0.85f}, {4, 1.01f}, {9, 1.4402848f}, {10, 1.4902848f}, {11, 1.5402848f},
               {39, 2.9402848f}};
  for (const auto& c : cases) EXPECT_NEAR(LevelManager::istantePassoRipetuto(c.step), c.at, 1e-4f) << c.step;
}

TEST(LevelSelection, HoldingAnArrowPagesByItselfAndItsReleaseIsNoExtraStep) {
  StartHarness h(starttest::levelsText(45));
  h.given(5, std::nullopt, completedLevels(39));
  h.open();
  ASSERT_EQ(h.text("lblLevelSelect"), "40");

  // A tap is one step, as before.
  Finger back(h, "btnIndietro");
  back.press(2);
  back.lift();
  EXPECT_EQ(h.text("lblLevelSelect"), "39");

  // Held 1.4667 s after the press: nine extra steps (the tenth comes at 1.49 s), and lifting the
  // finger adds none.
  back.press(44);
  EXPECT_EQ(h.text("lblLevelSelect"), "30");
  back.lift();
  EXPECT_EQ(h.text("lblLevelSelect"), "30");
  EXPECT_EQ(h.sv().numLVLattuale, 30);
  EXPECT_EQ(h.stars(), "www");

  // The next tap counts again.
  back.press(1);
  back.lift();
  EXPECT_EQ(h.text("lblLevelSelect"), "29");

  // Held forward long enough to pass the frontier: it stops there, forward switched off, and the
  // release does nothing more.
  Finger forward(h, "btnAvanti");
  forward.press(120);
  EXPECT_EQ(h.text("lblLevelSelect"), "40");
  EXPECT_FALSE(h.button("btnAvanti")->interactable);
  EXPECT_TRUE(h.button("btnIndietro")->interactable);
  forward.lift();
  EXPECT_EQ(h.text("lblLevelSelect"), "40");

  // Back held down to level 1 stops there too.
  back.press(150);
  EXPECT_EQ(h.text("lblLevelSelect"), "1");
  EXPECT_FALSE(h.button("btnIndietro")->interactable);
  back.lift();
  EXPECT_EQ(h.text("lblLevelSelect"), "1");
}
