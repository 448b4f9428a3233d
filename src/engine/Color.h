/*
 * A plain value of four floats that hands itself to glm in the same order; nothing here clamps a
 * channel, and a default-made colour is opaque black.
 */
#pragma once

#include <glm/vec4.hpp>

namespace engine {

// Red, green, blue and alpha in 0..1.
struct Color {
  float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.f) : r(red), g(green), b(blue), a(alpha) {}

  // Compares the floats exactly, so a computed colour may differ from a constant it looks like.
  friend constexpr bool operator==(const Color&, const Color&) = default;
  glm::vec4 toVec4() const { return {r, g, b, a}; }

  static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
  static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
  static constexpr Color red() { return {1.f, 0.f, 0.f, 1.f}; }
  static constexpr Color green() { return {0.f, 1.f, 0.f, 1.f}; }
  static constexpr Color blue() { return {0.f, 0.f, 1.f, 1.f}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1.f}; }
  // Green is 235/255 and blue 4/255.
  static constexpr Color yellow() { return {1.f, 0.92156863f, 0.015686275f, 1.f}; }
  static constexpr Color transparent() { return {0.f, 0.f, 0.f, 0.f}; }
};

}  // namespace engine
