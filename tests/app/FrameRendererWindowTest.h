#pragma once

// A GL context of its own (GlContextTest) with the game's frame renderer on it, built from the
// assets' shaders; skipped where no display can be had.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GlContextTest.h"
#include "app/render/FrameRenderer.h"
#include "app/render/Text.h"
#include "engine/Resources.h"

namespace test_support {

class FrameRendererWindowTest : public GlContextTest {
 protected:
  // A derived SetUp calls this first and returns when the test was skipped or failed (!ready()).
  void SetUp() override {
    GlContextTest::SetUp();
    if (!ready()) return;
    renderer_ = std::make_unique<app::render::FrameRenderer>(text_, app::render::SpriteSource{});
    std::string error;
    ASSERT_TRUE(renderer_->init(engine::Resources(PASSO_ASSETS_DIR), error)) << error;
  }
  // A derived TearDown frees what it made with the GL before calling this.
  void TearDown() override {
    renderer_.reset();
    GlContextTest::TearDown();
  }

  app::render::TextRenderer text_;
  std::unique_ptr<app::render::FrameRenderer> renderer_;
};

}  // namespace test_support
