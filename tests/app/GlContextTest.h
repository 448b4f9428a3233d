#pragma once

// A hidden 64 x 64 window with an OpenGL context of its own, for tests that draw through the GL
// directly rather than through the game's window; skipped where no display can be had.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "VirtualDisplay.h"

namespace test_support {

class GlContextTest : public testing::Test {
 protected:
  enum class Api { DesktopCore33, Es30 };
  explicit GlContextTest(Api api = Api::DesktopCore33) : api_(api) {}

  // A derived SetUp calls this first and returns when the test was skipped or failed.
  void SetUp() override {
    std::string why;
    if (!ensureDisplay(why)) GTEST_SKIP() << why;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const bool es = api_ == Api::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    window_ = SDL_CreateWindow("gl", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << (es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 context: ") << SDL_GetError();
  }
  // A derived TearDown frees what it made with the GL before calling this.
  void TearDown() override {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_GL_ResetAttributes();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;

 private:
  Api api_;
};

}  // namespace test_support
