#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/paint/Theme.h"
#include "app/render/UiRenderer.h"
#include "engine/HeadlessRuntime.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"
#include "scenes/Game.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace {

using app::render::UiRenderer;
using engine::Color;

bool sameRgb(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The theme dresses only what the scene left plain; a colour the game sets (a switch shown off) is
// always drawn as the game says, and a star it shows as not earned is drawn as an empty outline.
TEST(UiStyle, TheThemeDressesPlainWidgetsAndNeverHidesTheGamesColours) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  auto& canvas = engine::ui::makeCanvas(w, "C");
  engine::GameObject& root = canvas.gameObject();
  auto& play = engine::ui::makeButton(root, "btnStartGame", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f}, "PLAY");
  play.style = engine::ui::ButtonStyle::Primary;
  auto& music = engine::ui::makeButton(root, "btnMusic", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f}, "MUSIC");
  auto& bar = engine::ui::makeSlider(root, "pbEnergia", {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 20.f}, 0.f, 1.f, 0.f, 8.f);
  auto& star = engine::ui::makeImage(root, "star1", {0.5f, 0.5f}, {0.f, 0.f}, {40.f, 40.f}, Color::grey());
  star.sprite = "star";
  auto& ring = engine::ui::makeImage(root, "imgTimeRestante", {0.5f, 0.5f}, {0.f, 0.f}, {40.f, 40.f});
  ring.fillDirection = engine::ui::FillDirection::Radial;
  rt.runFrames(1);

  auto image = [](engine::Component& c) -> engine::ui::Image& { return *c.gameObject().getComponent<engine::ui::Image>(); };
  EXPECT_TRUE(sameRgb(UiRenderer::styledColor(image(play)), app::paint::kTheme.buttonPrimary));
  EXPECT_TRUE(sameRgb(UiRenderer::styledColor(image(music)), app::paint::kTheme.buttonSecondary));
  image(music).color = Color::black();  // the music switched off
  EXPECT_EQ(UiRenderer::styledColor(image(music)), Color::black());
  EXPECT_TRUE(sameRgb(UiRenderer::styledColor(*bar.fill()), app::paint::kTheme.energyFull));
  // A star the game greys out is a star not earned: drawn as an empty outline, not a dull one.
  EXPECT_EQ(UiRenderer::spriteFor(star), "star-empty");
  EXPECT_EQ(UiRenderer::styledColor(star), Color::white());
  star.color = Color::white();

  EXPECT_EQ(UiRenderer::spriteFor(image(play)), "button");
  EXPECT_EQ(UiRenderer::spriteFor(star), "star");
  EXPECT_EQ(UiRenderer::spriteFor(ring), "ring");
  // A fading overlay stays a plain rectangle: it must cover the screen edge to edge.
  auto& overlay = engine::ui::makeImage(root, "imgPanelHideLevel", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f}, Color::black());
  EXPECT_EQ(UiRenderer::spriteFor(overlay), "");
}

// A button's look is its style, set where the scene builds it: the name it carries says nothing,
// so renaming a widget never changes how it looks.
TEST(UiStyle, AButtonsColourFollowsItsStyleWhateverItsName) {
  struct Case {
    const char* name;
    engine::ui::ButtonStyle style;
    bool primary;
  };
  const Case cases[] = {
      {"btnStartGame", engine::ui::ButtonStyle::Default, false},
      {"btnContinueTutorial1", engine::ui::ButtonStyle::Secondary, false},
      {"btnMusic", engine::ui::ButtonStyle::Primary, true},
      {"Button", engine::ui::ButtonStyle::Primary, true},
      {"Button", engine::ui::ButtonStyle::Default, false},
  };
  engine::HeadlessRuntime rt;
  auto& canvas = engine::ui::makeCanvas(rt.world(), "C");
  for (const Case& c : cases) {
    auto& button = engine::ui::makeButton(canvas.gameObject(), c.name, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f}, "OK");
    button.style = c.style;
    const auto& image = *button.gameObject().getComponent<engine::ui::Image>();
    const Color expected = c.primary ? app::paint::kTheme.buttonPrimary : app::paint::kTheme.buttonSecondary;
    EXPECT_TRUE(sameRgb(UiRenderer::styledColor(image), expected)) << c.name << " style " << static_cast<int>(c.style);
  }
}

// The energy bar's fill is the image the slider fills, whatever it is called; a white child that
// only sits under a slider is drawn as it is.
TEST(UiStyle, TheSlidersFillIsFoundByItsRoleNotItsName) {
  engine::HeadlessRuntime rt;
  auto& canvas = engine::ui::makeCanvas(rt.world(), "C");
  auto& bar = engine::ui::makeSlider(canvas.gameObject(), "pbEnergia", {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 20.f});
  ASSERT_NE(bar.fill(), nullptr);
  bar.fill()->gameObject().setName("EnergyFill");
  auto& other = engine::ui::makeImage(bar.gameObject(), "Fill", {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f});
  EXPECT_TRUE(sameRgb(UiRenderer::styledColor(*bar.fill()), app::paint::kTheme.energyFull));
  EXPECT_EQ(UiRenderer::styledColor(other), Color::white());
}

// The scenes mark the buttons that move the player on as primary, and only those.
TEST(UiStyle, TheBuiltScenesMarkPlayContinueAndRetryAsPrimary) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  scenes::GameConfig config;
  config.levelsText = "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}";
  scenes::assembleGame(w, std::move(config));
  // Every button of the scene, shown or not, by the style it carries; and the colour it is drawn in.
  auto primaryButtons = [&w] {
    std::set<std::string> names;
    for (engine::GameObject* o : w.allObjects())
      if (auto* b = o->getComponent<engine::ui::Button>(); b && b->style == engine::ui::ButtonStyle::Primary) {
        names.insert(o->name());
        EXPECT_TRUE(sameRgb(UiRenderer::styledColor(*o->getComponent<engine::ui::Image>()), app::paint::kTheme.buttonPrimary))
            << o->name();
      }
    return names;
  };
  std::string error;
  ASSERT_TRUE(scenes::openScene(w, scenes::kStartSceneNumber, 1, error)) << error;
  rt.runFrames(1);
  // The start button, the continue of the shop's purchase result and the button of every tutorial page.
  std::set<std::string> expected = {"btnStartGame", "btnContinueStatusAcquisto"};
  for (engine::GameObject* o : w.allObjects())
    if (o->getComponent<engine::ui::Button>() && o->name().rfind("btnContinueTutorial", 0) == 0) expected.insert(o->name());
  ASSERT_GT(expected.size(), 2u) << "the tutorial has no pages";
  EXPECT_EQ(primaryButtons(), expected);

  ASSERT_TRUE(scenes::openScene(w, scenes::kPlaySceneNumber, 1, error)) << error;
  rt.runFrames(1);
  ASSERT_EQ(w.activeSceneNumber(), scenes::kPlaySceneNumber);
  EXPECT_EQ(primaryButtons(), (std::set<std::string>{"btnContinueGame", "btnContinueStatusAcquisto", "btnRetryLevel",
                                                     "btnWinPanelContinue"}));
}

// A button that takes no input looks it: its image and what lies on it are drawn washed out and
// half faded, whatever their colour; the same button taking input keeps its colours.
TEST(UiStyle, AButtonThatTakesNoInputIsDrawnWashedOut) {
  engine::HeadlessRuntime rt;
  auto& canvas = engine::ui::makeCanvas(rt.world(), "C");
  auto& button = engine::ui::makeButton(canvas.gameObject(), "btnAvanti", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f}, ">");
  auto& icon = engine::ui::makeImage(button.gameObject(), "imgIcon", {0.5f, 0.5f}, {0.f, 0.f}, {30.f, 30.f},
                                     Color{1.f, 0.2f, 0.1f, 1.f});
  icon.sprite = "coin";
  const auto& image = *button.gameObject().getComponent<engine::ui::Image>();
  rt.runFrames(1);
  struct Case {
    const engine::ui::Image* image;
    const char* what;
  } cases[] = {{&image, "the button"}, {&icon, "an icon on it"}};
  for (const Case& c : cases) {
    button.interactable = true;
    const Color on = UiRenderer::drawnColorOf(*c.image);
    EXPECT_EQ(on, UiRenderer::styledColor(*c.image)) << c.what;
    button.interactable = false;
    const Color off = UiRenderer::drawnColorOf(*c.image);
    // A little faded, yet mostly opaque so that what lies behind does not show through in colour.
    EXPECT_LT(off.a, on.a) << c.what;
    EXPECT_GT(off.a, 0.8f * on.a) << c.what;
    // Nearer grey: the spread between its channels shrinks to a tenth.
    const float spreadOn = std::max({on.r, on.g, on.b}) - std::min({on.r, on.g, on.b});
    const float spreadOff = std::max({off.r, off.g, off.b}) - std::min({off.r, off.g, off.b});
    EXPECT_GT(spreadOn, 0.2f) << c.what;
    EXPECT_NEAR(spreadOff, 0.1f * spreadOn, 1e-4f) << c.what;
  }
}

}  // namespace
