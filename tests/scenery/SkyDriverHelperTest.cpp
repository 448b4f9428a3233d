// The daylight model's formulas, against values worked out separately from the published fits (in
// double precision, so the tolerances allow for the single-precision code).

#include <gtest/gtest.h>

#include <cmath>

#include "scenery/SkyDriverHelper.h"

using engine::Vec3;
using scenery::SkyData;
using scenery::SkyDriverHelper;

namespace {

testing::AssertionResult near(const Vec3& actual, const Vec3& expected, float tolerance) {
  const Vec3 diff = glm::abs(actual - expected);
  if (diff.x <= tolerance && diff.y <= tolerance && diff.z <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The Perez function at the zenith of one channel of a table.
float perezAtZenith(const SkyData& d, int channel, float gamma) {
  const auto c = static_cast<glm::length_t>(channel);
  return SkyDriverHelper::PerezFunction(d[0][c], d[1][c], d[2][c], d[3][c], d[4][c], 0.f, gamma);
}

TEST(SkyModel, PerezCoefficientsForAClearSky) {
  SkyData d = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(2.5f, d);
  const struct {
    std::size_t entry;
    Vec3 xyY;
  } expected[] = {
      {0, {-0.30745f, -0.30255f, -1.01625f}},  // A
      {1, {-0.16545f, -0.22830f, -0.46100f}},  // B
      {2, {0.21150f, 0.19045f, 5.26835f}},     // C
      {3, {-1.05915f, -1.76395f, -2.27560f}},  // D
      {4, {0.03695f, 0.02565f, 0.20280f}},     // E
  };
  for (const auto& e : expected) EXPECT_TRUE(near(d[e.entry], e.xyY, 1e-5f)) << "entry " << e.entry;
  const SkyData untouched = SkyDriverHelper::makeDefaultDatas();
  for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(d[i], untouched[i]) << "entry " << i << " is not a coefficient";
}

TEST(SkyModel, PerezFunctionAwayFromTheZenith) {
  SkyData d = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(2.5f, d);
  const struct {
    int channel;
    float theta, gamma, value;
  } cases[] = {
      {2, 0.3f, 0.7f, 0.8162996f},
      {0, 1.0f, 0.2f, 0.9334956f},
      {1, 0.5f, 1.5f, 0.7772101f},
  };
  for (const auto& c : cases) {
    const auto ch = static_cast<glm::length_t>(c.channel);
    EXPECT_NEAR(SkyDriverHelper::PerezFunction(d[0][ch], d[1][ch], d[2][ch], d[3][ch], d[4][ch], c.theta, c.gamma),
                c.value, 2e-6f)
        << "channel " << c.channel << " at theta " << c.theta << ", gamma " << c.gamma;
  }
}

TEST(SkyModel, ZenithValueOverThePerezFunctionAtTheZenith) {
  // xz, yz and Yz straight from the fits; Fx, Fy and FY the Perez function of each channel at the
  // zenith, with the sun's own angle for the chromaticity and the clamped one for the luminance.
  const struct {
    float sunTheta, clamp;
    float xz, yz, Yz;
    float Fx, Fy, FY;
  } cases[] = {
      // The sun overhead: the luminance is taken at 0.14, the chromaticity at 0.
      {0.f, 0.14f, 0.268710f, 0.279780f, 15.60049f, 0.923144f, 0.923269f, 1.806226f},
      {1.2f, 0.14f, 0.246122f, 0.254573f, 3.55120f, 0.786896f, 0.779174f, 0.491958f},
      // Without the clamp the overhead sun's luminance runs far higher.
      {0.f, 0.f, 0.268710f, 0.279780f, 22.89509f, 0.923144f, 0.923269f, 2.323785f},
  };
  for (const auto& c : cases) {
    SkyData d = SkyDriverHelper::makeDefaultDatas();
    SkyDriverHelper::CalculateTurbidity(2.5f, d);
    EXPECT_NEAR(perezAtZenith(d, 0, c.sunTheta), c.Fx, 2e-6f);
    EXPECT_NEAR(perezAtZenith(d, 1, c.sunTheta), c.Fy, 2e-6f);
    EXPECT_NEAR(perezAtZenith(d, 2, std::max(c.sunTheta, c.clamp)), c.FY, 2e-6f);
    SkyDriverHelper::CalculateZenith(2.5f, c.sunTheta, c.clamp, d);
    EXPECT_TRUE(near(d[5], {c.xz / c.Fx, c.yz / c.Fy, 0.06f * c.Yz / c.FY}, 2e-5f))
        << "sun at " << c.sunTheta << ", clamp " << c.clamp;
  }
}

TEST(SkyModel, TheClampMovesOnlyTheLuminance) {
  SkyData overhead = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(2.5f, overhead);
  SkyData atClamp = overhead;
  SkyDriverHelper::CalculateZenith(2.5f, 0.f, 0.14f, overhead);
  SkyDriverHelper::CalculateZenith(2.5f, 0.14f, 0.14f, atClamp);
  EXPECT_FLOAT_EQ(overhead[5].z, atClamp[5].z) << "a sun above the clamp angle has the clamp's luminance";
  EXPECT_GT(std::abs(overhead[5].x - atClamp[5].x), 1e-3f) << "but its own chromaticity";
  EXPECT_GT(std::abs(overhead[5].y - atClamp[5].y), 1e-3f);
}

TEST(SkyModel, TheLuminanceIsNeverNegativeWithTheSunWellDown) {
  SkyData d = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(2.5f, d);
  SkyDriverHelper::CalculateZenith(2.5f, 2.3f, 0.14f, d);  // the fit alone would go below 0 here
  EXPECT_EQ(d[5].z, 0.f);
}

TEST(SkyModel, TheColourMatrixTurnsTheWhitePointIntoWhite) {
  SkyData d = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateChannels(d);
  const Vec3 d65{0.95047f, 1.f, 1.08883f};  // CIE XYZ of the D65 white at luminance 1
  EXPECT_TRUE(near({glm::dot(d[7], d65), glm::dot(d[8], d65), glm::dot(d[9], d65)}, Vec3(1.f), 2e-3f));
  const Vec3 pureY{0.f, 1.f, 0.f};  // the luminance axis is mostly green
  EXPECT_TRUE(near({glm::dot(d[7], pureY), glm::dot(d[8], pureY), glm::dot(d[9], pureY)}, {-1.5372f, 1.876f, -0.204f},
                   1e-6f));
}

TEST(SkyModel, SunCoordinatesFromADirection) {
  const float s = std::sqrt(0.5f);
  const struct {
    Vec3 direction;
    float theta, phi;
  } cases[] = {
      {{0.f, 0.f, 1.f}, 0.f, 0.f},
      {{0.f, 1.f, 0.f}, 1.5707964f, 0.f},  // on the horizon along +y: azimuth 0
      {{1.f, 0.f, 0.f}, 1.5707964f, 1.5707964f},
      {{0.f, -s, -s}, 2.3561945f, 3.1415927f},
      {{0.f, 0.f, 1.0000001f}, 0.f, 0.f},  // rounding past unit length stays defined
  };
  for (const auto& c : cases) {
    const auto sun = SkyDriverHelper::GetSunCoordinate(c.direction);
    EXPECT_NEAR(sun.theta, c.theta, 1e-6f) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    EXPECT_NEAR(sun.phi, c.phi, 1e-6f) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
  }
}

TEST(SkyModel, TheSunDiscFadesBelowTheRoundedHorizon) {
  const struct {
    float size, theta, sunLerp, expected;
  } cases[] = {
      {1.f, 0.5f, 0.2f, 1.f},
      {1.f, 1.57079f, 0.2f, 1.f},                 // full size down to the rounded quarter turn
      {1.f, 1.5707964f, 0.2f, 0.9999796f},        // the exact quarter turn is already past it
      {1.f, 1.57079f * 1.1f, 0.2f, 0.5002499f},   // half way through the fade
      {2.f, 1.57079f * 1.1f, 0.2f, 1.0004998f},
      {1.f, 1.57079f * 1.1f, 0.5f, 0.8000400f},
      {1.f, 1.57079f * 1.2001f, 0.2f, 0.f},       // gone at 1 + sunLerp + 0.0001 quarter turns
      {1.f, 3.f, 0.2f, 0.f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(SkyDriverHelper::sunDiscSize(c.size, c.theta, c.sunLerp), c.expected, 2e-6f)
        << "size " << c.size << " at " << c.theta << " with sunLerp " << c.sunLerp;
}

TEST(SkyModel, TheSharedDefaultTableIsOneTable) {
  const auto& first = SkyDriverHelper::defaultDatas();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first.get(), SkyDriverHelper::defaultDatas().get()) << "made once, handed out as it is";
}

}  // namespace
