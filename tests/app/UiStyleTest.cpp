#include <gtest/gtest.h>

#include "app/paint/Theme.h"
#include "app/render/UiRenderer.h"
#include "engine/HeadlessRuntime.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"

namespace {

using app::render::UiRenderer;
using engine::Color;

bool sameRgb(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The theme dresses only what the scene left plain; a colour the game sets (a switch shown off, a
// grey star) is always drawn as the game says.
TEST(UiStyle, TheThemeDressesPlainWidgetsAndNeverHidesTheGamesColours) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  auto& canvas = engine::ui::makeCanvas(w, "C");
  engine::GameObject& root = canvas.gameObject();
  auto& play = engine::ui::makeButton(root, "btnStartGame", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f}, "PLAY");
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
  EXPECT_EQ(UiRenderer::styledColor(star), Color::grey());

  EXPECT_EQ(UiRenderer::spriteFor(image(play)), "button");
  EXPECT_EQ(UiRenderer::spriteFor(star), "star");
  EXPECT_EQ(UiRenderer::spriteFor(ring), "ring");
  // A fading overlay stays a plain rectangle: it must cover the screen edge to edge.
  auto& overlay = engine::ui::makeImage(root, "imgPanelHideLevel", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f}, Color::black());
  EXPECT_EQ(UiRenderer::spriteFor(overlay), "");
}

}  // namespace
