#include "scenery/SkyDriverHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace scenery {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

SkyData SkyDriverHelper::makeDefaultDatas() {
  SkyData d{};
  for (std::size_t i = kPerezA; i <= kPerezE; ++i) d[i] = Vec3(0.f);
  d[kZenith] = Vec3(0.3f);
  d[kZenithMultiplier] = Vec3(1.f);
  d[kToRed] = {1.f, 0.f, 0.f};
  d[kToGreen] = {0.f, 1.f, 0.f};
  d[kToBlue] = {0.f, 0.f, 1.f};
  return d;
}

const std::shared_ptr<SkyData>& SkyDriverHelper::defaultDatas() {
  static const std::shared_ptr<SkyData> shared = std::make_shared<SkyData>(makeDefaultDatas());
  return shared;
}

SunCoordinate SkyDriverHelper::GetSunCoordinate(const Vec3& direction) {
  // A direction turned by rotations is unit length only to rounding; keep arccos defined.
  return {std::acos(std::clamp(direction.z, -1.f, 1.f)), std::atan2(direction.x, direction.y)};
}

void SkyDriverHelper::CalculateTurbidity(float T, SkyData& d) {
  // Each coefficient is a linear fit a*T + b per channel (x, y, Y).
  d[kPerezA] = {-0.0193f * T - 0.2592f, -0.0167f * T - 0.2608f, 0.1787f * T - 1.4630f};
  d[kPerezB] = {-0.0665f * T + 0.0008f, -0.0950f * T + 0.0092f, -0.3554f * T + 0.4275f};
  d[kPerezC] = {-0.0004f * T + 0.2125f, -0.0079f * T + 0.2102f, -0.0227f * T + 5.3251f};
  d[kPerezD] = {-0.0641f * T - 0.8989f, -0.0441f * T - 1.6537f, 0.1206f * T - 2.5771f};
  d[kPerezE] = {-0.0033f * T + 0.0452f, -0.0109f * T + 0.0529f, -0.0670f * T + 0.3703f};
}

float SkyDriverHelper::PerezFunction(float A, float B, float C, float D, float E, float theta, float gamma) {
  const float cosGamma = std::cos(gamma);
  return (1.f + A * std::exp(B / std::cos(theta))) * (1.f + C * std::exp(D * gamma) + E * cosGamma * cosGamma);
}

void SkyDriverHelper::CalculateZenith(float T, float sunTheta, float clamp, SkyData& d) {
  const float gammaC = std::max(sunTheta, clamp);
  const float chi = (kFourNinths - T / 120.f) * (kPi - 2.f * gammaC);
  const float Yz = std::max((4.0453f * T - 4.9710f) * std::tan(chi) - 0.2155f * T + 2.4192f, 0.f);

  const float t = sunTheta;
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float T2 = T * T;
  const float xz = T2 * (0.00166f * t3 - 0.00375f * t2 + 0.00209f * t) +
                   T * (-0.02903f * t3 + 0.06377f * t2 - 0.03202f * t + 0.00394f) +
                   (0.11693f * t3 - 0.21196f * t2 + 0.06052f * t + 0.25886f);
  const float yz = T2 * (0.00275f * t3 - 0.00610f * t2 + 0.00317f * t) +
                   T * (-0.04214f * t3 + 0.08970f * t2 - 0.04153f * t + 0.00516f) +
                   (0.15346f * t3 - 0.26756f * t2 + 0.06670f * t + 0.26688f);

  // The Perez function at the zenith (view angle 0, so gamma is the sun's own angle).
  auto perezAtZenith = [&d](int channel, float gamma) {
    const auto c = static_cast<glm::length_t>(channel);
    return PerezFunction(d[kPerezA][c], d[kPerezB][c], d[kPerezC][c], d[kPerezD][c], d[kPerezE][c], 0.f, gamma);
  };
  const float Fx = perezAtZenith(0, sunTheta);
  const float Fy = perezAtZenith(1, sunTheta);
  const float FY = perezAtZenith(2, gammaC);
  // 0.06 brings the luminance (kcd/m2 in the fit) near 1 for a clear midday sky.
  d[kZenith] = {xz / Fx, yz / Fy, 0.06f * Yz / FY};
}

void SkyDriverHelper::CalculateChannels(SkyData& d) {
  d[kToRed] = {3.2404f, -1.5372f, -0.4985f};
  d[kToGreen] = {-0.9692f, 1.8760f, 0.0415f};
  d[kToBlue] = {0.0556f, -0.2040f, 1.0573f};
}

float SkyDriverHelper::sunDiscSize(float sunSize, float sunTheta, float sunLerp) {
  // 1.57079 is the quarter turn as the sky has always rounded it; the fade keeps that rounding.
  constexpr float kHorizon = 1.57079f;
  if (sunTheta <= kHorizon) return sunSize;
  return sunSize * std::max(1.f - (sunTheta / kHorizon - 1.f) / (sunLerp + 0.0001f), 0.f);
}

// ---- the per-direction evaluation, step for step as in assets/shaders/sky.frag ----------------

namespace {

// The shader's constants; change both together.
constexpr float kHorizonLift = 0.001f;     // smallest view height the model is evaluated at
constexpr float kBelowFadeHeight = 0.35f;  // below the horizon the sky darkens over this height
constexpr float kSunRadius = 0.03f;        // angular radius of a sun disc of size 1, radians
constexpr float kStarScale = 90.f;         // star cells per unit of direction
constexpr float kStarDensity = 0.97f;      // cells whose first hash is above this hold a star
constexpr float kTwoPi = 6.2831853f;

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

Vec3 mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// A 3D integer hash (Jarzynski and Olano's pcg3d), identical on the processor and the GPU.
glm::uvec3 pcg3d(glm::uvec3 v) {
  v = v * 1664525u + 1013904223u;
  v.x += v.y * v.z;
  v.y += v.z * v.x;
  v.z += v.x * v.y;
  v ^= v >> 16u;
  v.x += v.y * v.z;
  v.y += v.z * v.x;
  v.z += v.x * v.y;
  return v;
}

Vec3 unitHash(const glm::uvec3& h) { return Vec3(h) / 4294967295.f; }

float starField(const Vec3& d, const Vec2& offset, float time) {
  // The star offset turns the star sphere: its second component about the axis the sun turns about
  // (x), its first about the vertical, one full turn per unit.
  const float a = kTwoPi * offset.y;
  const float b = kTwoPi * offset.x;
  const Vec3 r1{d.x, d.y * std::cos(a) - d.z * std::sin(a), d.y * std::sin(a) + d.z * std::cos(a)};
  const Vec3 q{r1.x * std::cos(b) - r1.y * std::sin(b), r1.x * std::sin(b) + r1.y * std::cos(b), r1.z};

  const Vec3 p = q * kStarScale;
  const glm::ivec3 cell(glm::floor(p));
  const glm::uvec3 h1 = pcg3d(glm::uvec3(cell));
  const Vec3 f1 = unitHash(h1);
  if (f1.x < kStarDensity) return 0.f;
  const Vec3 f2 = unitHash(pcg3d(h1));
  const Vec3 centre = Vec3(cell) + 0.3f + 0.4f * f2;
  const float dist = glm::length(p - centre);
  const float twinkle = 0.7f + 0.3f * std::sin(time * (1.5f + 3.f * f1.z) + kTwoPi * f1.y);
  return (1.f - smoothstep(0.05f, 0.3f, dist)) * (0.4f + 0.6f * f1.y) * twinkle;
}

}  // namespace

Vec3 SkyDriverHelper::skyColour(const engine::Material& sky, const Vec3& direction, float time) {
  auto vec = [&sky](const char* n) { return sky.getVector(n).value_or(Vec4(0.f)); };
  auto num = [&sky](const char* n) { return sky.getFloat(n).value_or(0.f); };
  const Vec4 zenith = vec("zenith");
  const Vec3 A = vec("propA"), B = vec("propB"), C = vec("propC"), D = vec("propD"), E = vec("propE");
  const Vec3 difR = vec("difR"), difG = vec("difG"), difB = vec("difB");
  const Vec4 tint = vec("tint");
  const Vec4 mcol = vec("mcol");
  const float phi = num("phi"), theta = num("theta"), sunS = num("sunS"), starLerp = num("starLerp");
  const Vec2 star = sky.getTextureOffset("star").value_or(Vec2(0.f));

  // The engine is y-up, the sky z-up.
  const Vec3 e = glm::normalize(direction);
  const Vec3 d{e.x, e.z, e.y};
  const float below = std::clamp(-d.z / kBelowFadeHeight, 0.f, 1.f);
  const Vec3 v = glm::normalize(Vec3(d.x, d.y, std::max(d.z, kHorizonLift)));

  const Vec3 sunDir{std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), std::cos(theta)};
  const float cosGamma = std::clamp(glm::dot(v, sunDir), -1.f, 1.f);
  const float gamma = std::acos(cosGamma);
  const Vec3 F = (1.f + A * glm::exp(B / v.z)) * (1.f + C * glm::exp(D * gamma) + E * cosGamma * cosGamma);
  const Vec3 xyY = Vec3(zenith) * F;

  const float Y = std::max(xyY.z, 0.f);
  const float yc = std::max(xyY.y, 1e-4f);
  const Vec3 XYZ{xyY.x / yc * Y, Y, (1.f - xyY.x - xyY.y) / yc * Y};
  Vec3 rgb = glm::max(Vec3(glm::dot(difR, XYZ), glm::dot(difG, XYZ), glm::dot(difB, XYZ)), Vec3(0.f));
  rgb *= Vec3(tint);
  // Exposure on the luminance keeps the hue: 1 - exp(-L) compresses the bright sky round the sun.
  const float L = glm::dot(rgb, Vec3(0.2126f, 0.7152f, 0.0722f));
  if (L > 1e-6f) rgb *= (1.f - std::exp(-L)) / L;
  const float lit = 1.f - std::exp(-L);
  rgb *= 1.f - 0.5f * below;

  const float gammaTrue = std::acos(std::clamp(glm::dot(d, sunDir), -1.f, 1.f));
  const float radius = kSunRadius * sunS;
  if (radius > 0.f) {
    const float disc = (1.f - smoothstep(0.75f * radius, radius, gammaTrue)) * (1.f - below);
    const Vec3 sunColour = mix({1.f, 0.45f, 0.15f}, {1.f, 0.96f, 0.88f}, smoothstep(-0.05f, 0.35f, std::cos(theta)));
    rgb += sunColour * disc;  // added, so the disc stands out of the bright glow round it
  }

  rgb += Vec3(mcol) * mcol.w;

  const float dark = 1.f - smoothstep(0.02f, 0.2f, lit);
  const float s = starField(d, star, time) * starLerp * dark * (1.f - below);
  rgb = mix(rgb, Vec3(1.f), std::clamp(s, 0.f, 1.f));

  rgb = glm::clamp(rgb, Vec3(0.f), Vec3(1.f));
  return glm::pow(rgb, Vec3(1.f / 2.2f));
}

}  // namespace scenery
