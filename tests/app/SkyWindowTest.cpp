// The sky as the frame renderer draws it (Mesa's software renderer on a private display): the
// picture it takes from a smaller shaded copy matches the sky's full evaluation, the sun's disc
// stays sharp, the stars show at night, and the copy is shaded again only when what it depends on
// changes.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "FrameRendererWindowTest.h"
#include "app/render/FrameRenderer.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "scenery/SkyDriver.h"
#include "scenery/SkyDriverHelper.h"
#include "scenes/PlayScene.h"

namespace {

using app::render::FrameRenderer;
using engine::Vec3;

class SkyWindow : public test_support::FrameRendererWindowTest {
 protected:
  void SetUp() override {
    FrameRendererWindowTest::SetUp();
    if (!ready()) return;
    world_.createObject("Environment").addComponent<engine::Environment>();
    camera_.setTag("MainCamera");
    scenery::SkyDriver& driver = scenes::addDaySky(sun_);
    driver.m_starLerp = 0.f;
    sky_ = driver.m_skybox;
  }
  // The sun `height` degrees over the horizon (negative: below), the camera looking `pitch`
  // degrees up and `yaw` degrees round from it.
  void place(float height, float pitch, float yaw) {
    sun_.setRotation(engine::fromEulerDegrees({height, 180.f, 0.f}));
    world_.step(1.f / 30.f);
    const Vec3 towardSun = -sun_.forward();
    const float heading = std::atan2(towardSun.x, towardSun.z) + glm::radians(yaw);
    const float up = glm::radians(pitch);
    camera_.setRotation(engine::lookRotation({std::cos(up) * std::sin(heading), std::sin(up), std::cos(up) * std::cos(heading)}));
  }

  std::vector<std::uint8_t> draw(glm::ivec2 size = {180, 320}) {
    renderer_->update(world_, 0.f);
    renderer_->draw(world_, size);
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels = renderer_->readPixels(w, h);
    EXPECT_EQ(glm::ivec2(w, h), size);
    size_ = size;
    return pixels;
  }

  // The world direction seen through the middle of a pixel (rows from the top) of the last frame.
  Vec3 directionAt(int x, int y) const {
    const app::render::CameraView view = app::render::cameraViewOf(world_, static_cast<float>(size_.x) / static_cast<float>(size_.y));
    glm::mat4 turn = view.view;
    turn[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
    const glm::vec2 ndc((static_cast<float>(x) + 0.5f) / static_cast<float>(size_.x) * 2.f - 1.f,
                        1.f - (static_cast<float>(y) + 0.5f) / static_cast<float>(size_.y) * 2.f);
    const glm::vec4 d = glm::inverse(view.projection * turn) * glm::vec4(ndc, 1.f, 1.f);
    return glm::normalize(glm::vec3(d));
  }

  // The largest difference, in steps of 255, between the frame and the sky's full evaluation over
  // the pixels of a box (every `step`th one), and where it is.
  int largestDifference(const std::vector<std::uint8_t>& pixels, int x0, int y0, int x1, int y1, int step, glm::ivec2& at) const {
    int most = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, size_.y); y += step)
      for (int x = std::max(x0, 0); x < std::min(x1, size_.x); x += step) {
        const Vec3 want = scenery::SkyDriverHelper::skyColour(*sky_, directionAt(x, y)) * 255.f;
        const std::uint8_t* got = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.x) + static_cast<std::size_t>(x)) * 4];
        for (int c = 0; c < 3; ++c) {
          const int d = static_cast<int>(std::lround(std::abs(want[c] - static_cast<float>(got[c]))));
          if (d > most) {
            most = d;
            at = {x, y};
          }
        }
      }
    return most;
  }

  // Where the sun's centre is on the last frame, in pixels from the top left.
  glm::ivec2 sunOnScreen() const {
    const app::render::CameraView view = app::render::cameraViewOf(world_, static_cast<float>(size_.x) / static_cast<float>(size_.y));
    glm::mat4 turn = view.view;
    turn[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
    const glm::vec4 clip = view.projection * turn * glm::vec4(-sun_.forward(), 0.f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(size_.x)),
            static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(size_.y))};
  }

  engine::World world_;
  engine::GameObject& camera_ = world_.createObject("Camera");
  engine::GameObject& sun_ = world_.createObject("Sun");
  engine::Material* sky_ = nullptr;
  glm::ivec2 size_{1};
};

// Looking at a low sun: every pixel is the sky, the disc included, as its full evaluation gives
// it, within two steps of 255 (the smaller copy is stretched smoothly); the disc is drawn.
TEST_F(SkyWindow, TheDrawnSkyIsItsFullEvaluationWithASharpSunDisc) {
  struct Case {
    float height, pitch, yaw;
    bool sunInView;
  };
  for (const Case& c : {Case{12.f, 8.f, 0.f, true}, Case{40.f, 30.f, 5.f, true}, Case{25.f, 10.f, 150.f, false}}) {
    SCOPED_TRACE("sun at " + std::to_string(c.height) + " degrees, yaw " + std::to_string(c.yaw));
    place(c.height, c.pitch, c.yaw);
    const std::vector<std::uint8_t> pixels = draw();
    EXPECT_TRUE(renderer_->lastFrame().sky);
    EXPECT_EQ(renderer_->lastFrame().sunDisc, c.sunInView);
    glm::ivec2 at{0};
    const int whole = largestDifference(pixels, 0, 0, size_.x, size_.y, 3, at);
    EXPECT_LE(whole, 2) << "at " << at.x << ", " << at.y;
    if (!c.sunInView) continue;
    // Every pixel round the sun, where the picture changes fastest.
    const glm::ivec2 sun = sunOnScreen();
    const int disc = largestDifference(pixels, sun.x - 12, sun.y - 12, sun.x + 13, sun.y + 13, 1, at);
    EXPECT_LE(disc, 2) << "at " << at.x << ", " << at.y << " by the sun at " << sun.x << ", " << sun.y;
    // And the disc stands out of the glow round it.
    const std::uint8_t* centre = &pixels[(static_cast<std::size_t>(sun.y) * static_cast<std::size_t>(size_.x) + static_cast<std::size_t>(sun.x)) * 4];
    EXPECT_EQ(centre[0], 255);
  }
}

// At night the stars are added over the stretched copy as the full evaluation adds them.
TEST_F(SkyWindow, TheNightSkyShowsItsStarsAsTheFullEvaluationDoes) {
  sun_.getComponent<scenery::SkyDriver>()->starLerp(1.f);
  place(-30.f, 35.f, 90.f);
  const std::vector<std::uint8_t> pixels = draw();
  glm::ivec2 at{0};
  EXPECT_LE(largestDifference(pixels, 0, 0, size_.x, size_.y, 1, at), 2) << "at " << at.x << ", " << at.y;
  int bright = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) bright += pixels[i] > 150 ? 1 : 0;
  EXPECT_GT(bright, 5) << "no star stands out of the night sky";
}

// The smaller copy is shaded again only when the sun changed, the camera turned out of it or the
// frame's size changed; a camera that only moves keeps it, and the frame is then the same.
TEST_F(SkyWindow, TheSkysCopyIsShadedAgainOnlyWhenWhatItShowsChanged) {
  place(20.f, 10.f, 30.f);
  const std::vector<std::uint8_t> first = draw();
  EXPECT_TRUE(renderer_->lastFrame().skyShaded);
  EXPECT_EQ(draw(), first);
  EXPECT_FALSE(renderer_->lastFrame().skyShaded) << "nothing changed";
  camera_.setPosition({3.f, 1.f, -2.f});
  EXPECT_EQ(draw(), first) << "the sky is at an infinite distance";
  EXPECT_FALSE(renderer_->lastFrame().skyShaded) << "the camera only moved";

  // A small turn is found in the copy, which was shaded a little wider than the view; a large
  // one is not.
  glm::ivec2 at{0};
  camera_.setRotation(camera_.rotation() * engine::fromEulerDegrees({1.f, 2.f, 0.f}));
  std::vector<std::uint8_t> turned = draw();
  EXPECT_NE(turned, first);
  EXPECT_FALSE(renderer_->lastFrame().skyShaded) << "the camera turned a little";
  EXPECT_LE(largestDifference(turned, 0, 0, size_.x, size_.y, 3, at), 2) << "at " << at.x << ", " << at.y;
  camera_.setRotation(camera_.rotation() * engine::fromEulerDegrees({0.f, 25.f, 0.f}));
  turned = draw();
  EXPECT_TRUE(renderer_->lastFrame().skyShaded) << "the camera turned far";
  EXPECT_LE(largestDifference(turned, 0, 0, size_.x, size_.y, 3, at), 2) << "at " << at.x << ", " << at.y;
  // Kept still, the frame stays the same picture, and the copy is not shaded again.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(draw(), turned);
    EXPECT_FALSE(renderer_->lastFrame().skyShaded);
  }

  sun_.setRotation(sun_.rotation() * engine::fromEulerDegrees({3.f, 0.f, 0.f}));
  world_.step(1.f / 30.f);
  draw();
  EXPECT_TRUE(renderer_->lastFrame().skyShaded) << "the sun moved";
  EXPECT_LE(largestDifference(draw({200, 300}), 0, 0, 200, 300, 3, at), 2) << "at " << at.x << ", " << at.y;
  EXPECT_TRUE(renderer_->lastFrame().skyShaded) << "the frame's size changed";
}

}  // namespace
