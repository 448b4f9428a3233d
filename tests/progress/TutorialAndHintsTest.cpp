// The loading hint on the start scene's overlay: which hint a draw shows, that there is only one,
// and that level 1, which has the tutorial, shows none; and how the tutorial pages and the hints
// are laid out: a picture each, text that fits its box, nothing on top of anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "StartSceneHarness.h"
#include "match/Suggerimenti.h"

using starttest::StartHarness;

namespace {

// Returns the hint component of the start scene; the callers open the scene first. EXPECT_NE only
// records a missing object and carries on, because ASSERT_NE returns without a value and so cannot
// be used in a function that returns one.
match::Suggerimenti& hints(StartHarness& h) {
  engine::GameObject* o = h.object("Suggerimento");
  EXPECT_NE(o, nullptr);
  return *o->getComponent<match::Suggerimenti>();
}

// Looks at the first child only, so the label has to sit on child 0. A panel without one gives a
// marker text, which a failed comparison then prints instead of an empty string.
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
    // Opening for just 0.1 s keeps the scene's own delayed draw pending, so the hint chosen below
    // is the first one shown.
    h.open(0.1);
    match::Suggerimenti& s = hints(h);
    ASSERT_FALSE(s.p) << "not before 0.65 s";
    s.mostraSuggerimento(c.drawn);
    ASSERT_TRUE(s.p) << c.drawn;
    engine::GameObject& shown = *s.p;
    EXPECT_EQ(shown.name(), c.templateName);
    EXPECT_EQ(shown.parent(), &s.gameObject()) << "the copy hangs under the hint object";
    // An empty tip stands for a prepared panel, whose text is compared with a second copy of the
    // same template rather than with words repeated here.
    if (*c.tip) {
      EXPECT_EQ(hintText(shown), c.tip);
    } else {
      engine::GameObject& fresh = h.world().instantiate(c.templateName);
      EXPECT_EQ(hintText(shown), hintText(fresh)) << c.drawn;
      EXPECT_NE(hintText(shown), "") << c.drawn;
      // The comparison copy has to go before the count below, since its name also starts with
      // "PanelSugg" and would make it two.
      h.world().destroy(fresh);
    }
    // The delayed draw finds the templates forgotten: still the one hint.
    h.wait(1.0);
    // Compares addresses, not names: a second draw that replaced the panel with another copy of
    // the same template would still fail.
    EXPECT_EQ(s.p.get(), &shown) << c.drawn;
    EXPECT_EQ(s.randSugg, c.drawn);
    // rfind with position 0 matches only at the start of the name, so each object whose name
    // begins with the prefix adds 1.
    int copies = 0;
    for (engine::GameObject* o : h.world().allObjects())
      copies += o->name().rfind("PanelSugg", 0) == 0;
    EXPECT_EQ(copies, 1) << c.drawn;
  }
}

// Seeds 0 to 119 each get a scene of their own. The seeds are fixed, so the test does not depend
// on a random start.
TEST(Hints, TheDrawCoversEveryHintAndComesAfterTheDelay) {
  std::set<int> seen;
  for (std::uint64_t seed = 0; seed < 120; ++seed) {
    StartHarness h(starttest::levelsText(3), seed);
    h.given(5);
    // 0.6 s and then 0.1 s more bracket the 0.65 s delay: no hint at the first check, one at the
    // second.
    h.open(0.6);
    match::Suggerimenti& s = hints(h);
    ASSERT_FALSE(s.p) << seed;
    h.wait(0.1);
    ASSERT_TRUE(s.p) << seed;
    ASSERT_GE(s.randSugg, 0);
    ASSERT_LT(s.randSugg, 12);
    seen.insert(s.randSugg);
    // Numbers 9, 10 and 11 share the one text template, while lower ones name their own: 3 gives
    // "PanelSugg3".
    const std::string expected = s.randSugg >= 9 ? "PanelSuggTesto" : "PanelSugg" + std::to_string(s.randSugg);
    EXPECT_EQ(s.p->name(), expected) << seed;
  }
  // With each draw held to 0..11 above, twelve distinct values mean that no hint is out of reach.
  EXPECT_EQ(seen.size(), 12u);
}

TEST(Hints, TheHintShowsWhileALevelLoadsButNotOverTheTutorial) {
  for (int level : {1, 2}) {
    StartHarness h;
    // The progress text decides which level the scene offers: "0-" leads to level 1 and "3-" to
    // level 2, which the label check below confirms before the click.
    h.given(5, std::nullopt, level == 1 ? "0-" : "3-");
    h.open(1.0);
    match::Suggerimenti& s = hints(h);
    ASSERT_TRUE(s.p);
    // The hint still exists at this point but is hidden through its parents, so the same panel can
    // come back when the level starts loading.
    EXPECT_FALSE(s.p->activeInHierarchy()) << "the overlay has faded out with the hint on it";
    ASSERT_EQ(h.text("lblLevelSelect"), std::to_string(level));
    ASSERT_TRUE(h.click("btnStartGame"));
    h.wait(0.5);
    EXPECT_EQ(s.p->activeInHierarchy(), level != 1) << level;
  }
}

// The pictures the front end knows how to draw.
const std::set<std::string> kPictures = {"pic-swipe", "pic-weights", "pic-energy", "pic-stars",
                                         "pic-holes", "pic-forced", "pic-bunny", "pic-zoe",
                                         "pic-elephant", "pic-night", "pic-timer", "pic-powerups"};

// The lines a text takes when broken at spaces to a width, a character being 0.55 font sizes wide.
int wrappedLines(const std::string& text, float width, float fontSize) {
  // Rounds down to whole characters: a width of 100 at font size 20 gives 100 / 11 = 9.09, so 9
  // per line.
  const auto perLine = static_cast<std::size_t>(width / (0.55f * fontSize));
  std::istringstream words(text);
  int lines = 0;
  std::size_t used = 0;
  for (std::string w; words >> w;) {
    // The huge count makes the height check in expectTextFits fail, whatever the box.
    if (w.size() > perLine) return 1000;  // a word that cannot fit at all
    // The extra 1 is the space before the word. With 9 per line, "find the best" puts "find the"
    // (8) on the first line, and "best" would need 13, so it opens a second. A text without words
    // takes 0 lines.
    if (lines == 0 || used + 1 + w.size() > perLine) {
      ++lines;
      used = w.size();
    } else {
      used += 1 + w.size();
    }
  }
  return lines;
}

// Every label under the object fits its box, a line being 1.25 font sizes high.
void expectTextFits(engine::GameObject& root, const std::string& where) {
  for (auto* l : root.getComponentsInChildren<engine::ui::Label>(true)) {
    const auto* rect = l->gameObject().getComponent<engine::ui::Rect>();
    // A failed ASSERT leaves this helper only; the calling test goes on with its other checks.
    ASSERT_NE(rect, nullptr) << where;
    const engine::Vec2 size = rect->box().size;
    const int lines = wrappedLines(l->text, size.x, l->fontSize);
    // Two lines at font size 20 need 2 x 1.25 x 20 = 50 units of height. The width was already
    // used up in the wrapping, so only the height is compared.
    EXPECT_LE(static_cast<float>(lines) * 1.25f * l->fontSize, size.y)
        << where << ": \"" << l->text << "\" takes " << lines << " lines in " << size.x << " x " << size.y;
  }
}

bool overlap(const engine::ui::Box& a, const engine::ui::Box& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The pictures, texts and buttons directly on a panel lie inside the canvas and apart from one another.
void expectApart(engine::GameObject& panel, const engine::ui::Box& canvas, const std::string& where) {
  std::vector<std::pair<std::string, engine::ui::Box>> boxes;
  // Goes through direct children only, as a button's own label lies on the button by design;
  // children without a Rect have no box to compare.
  for (std::size_t i = 0; i < panel.childCount(); ++i) {
    engine::GameObject& c = panel.child(i);
    if (const auto* rect = c.getComponent<engine::ui::Rect>()) boxes.emplace_back(c.name(), rect->box());
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto& [name, box] = boxes[i];
    EXPECT_TRUE(box.min.x >= canvas.min.x && box.min.y >= canvas.min.y && box.max().x <= canvas.max().x &&
                box.max().y <= canvas.max().y)
        << where << ": " << name << " leaves the screen";
    // Starting at i + 1 checks each pair once and never a box against itself.
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlap(box, boxes[j].second)) << where << ": " << name << " and " << boxes[j].first << " overlap";
  }
}

// Keeps only sprites with the "pic-" prefix, so other images on a panel do not count. Repeats stay
// in the list, which lets the callers count pictures and not just kinds.
std::vector<std::string> pictures(engine::GameObject& root) {
  std::vector<std::string> out;
  for (auto* img : root.getComponentsInChildren<engine::ui::Image>(true))
    if (img->sprite.rfind("pic-", 0) == 0) out.push_back(img->sprite);
  return out;
}

TEST(Tutorial, EveryPageHasItsPicturesAndTextThatFits) {
  StartHarness h;
  h.given(5);
  h.open(0.1);
  const engine::ui::Box canvas = h.object("StartCanvas")->getComponent<engine::ui::Canvas>()->box();
  // Gathers the pictures of all three pages, because the final check asks that they appear
  // somewhere in the tutorial, not on a given page.
  std::set<std::string> shown;
  for (int page = 1; page <= 3; ++page) {
    const std::string name = "PanelTutorial" + std::to_string(page);
    engine::GameObject* p = h.object(name);
    ASSERT_NE(p, nullptr) << name;
    const auto pics = pictures(*p);
    EXPECT_FALSE(pics.empty()) << name;
    for (const std::string& pic : pics) {
      EXPECT_TRUE(kPictures.count(pic)) << name << ": " << pic;
      shown.insert(pic);
    }
    expectTextFits(*p, name);
    expectApart(*p, canvas, name);
  }
  // What level 1 needs: the swipe, the weights and energy, the stars.
  for (const char* pic : {"pic-swipe", "pic-weights", "pic-energy", "pic-stars"}) EXPECT_TRUE(shown.count(pic)) << pic;
}

TEST(Hints, EachPreparedHintHasAPictureOfItsOwnAndEveryTextFits) {
  std::set<std::string> seen;
  for (int n = 0; n < match::Suggerimenti::kNumeroSuggerimenti; ++n) {
    // A new scene for each number, because a hint once shown stays the only one.
    StartHarness h;
    h.given(5);
    h.open(0.1);
    match::Suggerimenti& s = hints(h);
    s.mostraSuggerimento(n);
    ASSERT_TRUE(s.p) << n;
    engine::GameObject& panel = *s.p;
    EXPECT_NE(hintText(panel), "") << n;
    expectTextFits(panel, panel.name() + " " + std::to_string(n));
    // The panel's own box is the limit here, where the tutorial pages are held to the whole
    // canvas.
    expectApart(panel, panel.getComponent<engine::ui::Rect>()->box(), panel.name());
    const auto pics = pictures(panel);
    if (n < match::Suggerimenti::kPannelliPronti) {
      ASSERT_EQ(pics.size(), 1u) << n;
      EXPECT_TRUE(kPictures.count(pics[0])) << pics[0];
      // insert reports false in second when the picture was already there, so a picture used by
      // two hints fails at the later one.
      EXPECT_TRUE(seen.insert(pics[0]).second) << "two hints show " << pics[0];
    } else {
      EXPECT_TRUE(pics.empty()) << "a written tip is text only";
    }
  }
}

}  // namespace
