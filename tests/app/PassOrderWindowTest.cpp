// The frame renderer's two orders of passes (Mesa's software renderer on a private display): the
// sky drawn last where the board and the figures leave the picture open, or first and handed to
// the rasteriser before the board and then the figures are drawn over it, give the same picture,
// frame after frame of a match with enemies walking the board.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameRendererWindowTest.h"
#include "engine/HeadlessRuntime.h"
#include "engine/World.h"
#include "scenes/Game.h"
#include "scenes/PlayScene.h"

namespace {

using app::render::FrameRenderer;
using PassOrder = FrameRenderer::PassOrder;

class PassOrderWindow : public test_support::FrameRendererWindowTest {
 protected:
  std::vector<std::uint8_t> draw(engine::World& world, PassOrder order) {
    renderer_->setPassOrder(order);
    renderer_->draw(world, kSize);
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels = renderer_->readPixels(w, h);
    EXPECT_EQ(glm::ivec2(w, h), kSize);
    return pixels;
  }

  static constexpr glm::ivec2 kSize{270, 480};
};

TEST_F(PassOrderWindow, BothOrdersGiveTheSamePicture) {
  engine::HeadlessRuntime rt;
  engine::World& world = rt.world();
  scenes::GameConfig config;
  // A 4 x 4 board with two bunnies and a Zoe on it.
  config.levelsText =
      "{\"level\":1,\"dimensione\":16,\"piastrelle\":\"S-V-0,V-1,V-2,V-1,V-3,V-1,V-1,V-2,V-1,V-4,V-1,V-1,V-2,V-1,V-1,D-V-1\","
      "\"bonusDifficolta\":20,\"nemici\":\"B-5,Z-10,B-14\"}";
  scenes::assembleGame(world, std::move(config));
  std::string error;
  ASSERT_TRUE(scenes::openScene(world, scenes::kPlaySceneNumber, 1, error)) << error;
  // While the camera comes down over the board, and once the match has started.
  for (double seconds : {1.5, 3.0, 6.0}) {
    SCOPED_TRACE("after " + std::to_string(seconds) + " s");
    rt.runSeconds(seconds - world.time().time);
    renderer_->update(world, 1.f / 60.f);
    const std::vector<std::uint8_t> skyLast = draw(world, PassOrder::SkyLast);
    const FrameRenderer::FrameCounts counts = renderer_->lastFrame();
    EXPECT_TRUE(counts.sky);
    EXPECT_GT(counts.figures, 0) << "no figure on the board to draw over it";
    EXPECT_GT(counts.meshes, counts.figures) << "no board";
    const std::vector<std::uint8_t> skyFirst = draw(world, PassOrder::SkyFirstHandedOver);
    EXPECT_EQ(renderer_->lastFrame().figures, counts.figures);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < skyLast.size(); i += 4)
      differ += (skyLast[i] != skyFirst[i] || skyLast[i + 1] != skyFirst[i + 1] || skyLast[i + 2] != skyFirst[i + 2]) ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "pixels of " << kSize.x * kSize.y;
  }
}

}  // namespace
