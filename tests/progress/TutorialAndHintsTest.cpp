// The loading hint on the start scene's overlay: which hint a draw shows, that there is only one,
// and that level 1, which has the tutorial, shows none.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "StartSceneHarness.h"
#include "match/Suggerimenti.h"

using starttest::StartHarness;

namespace {

match::Suggerimenti& hints(StartHarness& h) {
  engine::GameObject* o = h.object("Suggerimento");
  EXPECT_NE(o, nullptr);
  return *o->getComponent<match::Suggerimenti>();
}

std::string hintText(engine::GameObject& panel) {
  auto* label = panel.childCount() ? panel.child(0).getComponent<engine::ui::Label>() : nullptr;
  return label ? label->text : "<no label>";
}

TEST(Hints, AWrittenTipFillsTheTextPanelAndAPreparedOneIsCopiedAsItIs) {
  struct Case {
    int drawn;
    const char* templateName;
    const char* tip;  // empty: the template's own text
  } cases[] = {
      {9, "PanelSuggTesto", "sometimes the path that looks better might not be the best."},
      {10, "PanelSuggTesto", "find the best path to get three stars."},
      {11, "PanelSuggTesto", "you can not go on the tiles occupied by bunny, zoe or mr. ellephant."},
      {4, "PanelSugg4", ""},
      {0, "PanelSugg0", ""},
      {8, "PanelSugg8", ""},
  };
  for (const auto& c : cases) {
    StartHarness h;
    h.given(5);
    h.open(0.1);
    match::Suggerimenti& s = hints(h);
    ASSERT_FALSE(s.p) << "not before 0.65 s";
    s.mostraSuggerimento(c.drawn);
    ASSERT_TRUE(s.p) << c.drawn;
    engine::GameObject& shown = *s.p;
    EXPECT_EQ(shown.name(), c.templateName);
    EXPECT_EQ(shown.parent(), &s.gameObject()) << "the copy hangs under the hint object";
    if (*c.tip) {
      EXPECT_EQ(hintText(shown), c.tip);
    } else {
      engine::GameObject& fresh = h.world().instantiate(c.templateName);
      EXPECT_EQ(hintText(shown), hintText(fresh)) << c.drawn;
      EXPECT_NE(hintText(shown), "") << c.drawn;
      h.world().destroy(fresh);
    }
    // The delayed draw finds the templates forgotten: still the one hint.
    h.wait(1.0);
    EXPECT_EQ(s.p.get(), &shown) << c.drawn;
    EXPECT_EQ(s.randSugg, c.drawn);
    int copies = 0;
    for (engine::GameObject* o : h.world().allObjects())
      copies += o->name().rfind("PanelSugg", 0) == 0;
    EXPECT_EQ(copies, 1) << c.drawn;
  }
}

TEST(Hints, TheDrawCoversEveryHintAndComesAfterTheDelay) {
  std::set<int> seen;
  for (std::uint64_t seed = 0; seed < 120; ++seed) {
    StartHarness h(starttest::levelsText(3), seed);
    h.given(5);
    h.open(0.6);
    match::Suggerimenti& s = hints(h);
    ASSERT_FALSE(s.p) << seed;
    h.wait(0.1);
    ASSERT_TRUE(s.p) << seed;
    ASSERT_GE(s.randSugg, 0);
    ASSERT_LT(s.randSugg, 12);
    seen.insert(s.randSugg);
    const std::string expected = s.randSugg >= 9 ? "PanelSuggTesto" : "PanelSugg" + std::to_string(s.randSugg);
    EXPECT_EQ(s.p->name(), expected) << seed;
  }
  EXPECT_EQ(seen.size(), 12u);
}

TEST(Hints, TheHintShowsWhileALevelLoadsButNotOverTheTutorial) {
  for (int level : {1, 2}) {
    StartHarness h;
    h.given(5, std::nullopt, level == 1 ? "0-" : "3-");
    h.open(1.0);
    match::Suggerimenti& s = hints(h);
    ASSERT_TRUE(s.p);
    EXPECT_FALSE(s.p->activeInHierarchy()) << "the overlay has faded out with the hint on it";
    ASSERT_EQ(h.text("lblLevelSelect"), std::to_string(level));
    ASSERT_TRUE(h.click("btnStartGame"));
    h.wait(0.5);
    EXPECT_EQ(s.p->activeInHierarchy(), level != 1) << level;
  }
}

}  // namespace
