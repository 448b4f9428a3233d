#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "engine/Material.h"
#include "engine/Math.h"

namespace scenery {

// The sky data of the daylight model: ten 3-vectors. Entries 0 to 6 hold one value per channel of
// the CIE xyY space (x, y chromaticity, Y luminance); entries 7 to 9 are the rows of the matrix that
// turns CIE XYZ into linear red, green and blue.
using SkyData = std::array<engine::Vec3, 10>;

// Where each quantity sits in SkyData.
enum SkyEntry : std::size_t {
  kPerezA = 0,
  kPerezB = 1,
  kPerezC = 2,
  kPerezD = 3,
  kPerezE = 4,
  kZenith = 5,            // zenith value divided by the Perez function at the zenith
  kZenithMultiplier = 6,  // or the zenith itself when the driver overrides it
  kToRed = 7,
  kToGreen = 8,
  kToBlue = 9,
};

// The sun seen from the ground: its zenith angle (0 overhead, above pi/2 below the horizon) and its
// azimuth, both in radians.
struct SunCoordinate {
  float theta = 0.f;
  float phi = 0.f;
};

// The Preetham analytic daylight model: the Perez distribution's coefficients and the zenith value as
// functions of the turbidity and the sun's zenith angle, evaluated on the processor once per sun
// position. The per-direction evaluation is the sky shader's (assets/shaders/sky.frag); skyColour()
// repeats it here so the picture can be checked without a GPU.
class SkyDriverHelper {
 public:
  // The constants as the model's published fits use them, in single precision.
  static constexpr float kPi = 3.1415927f;
  static constexpr float kFourNinths = 0.44444445f;
  // Smallest sun zenith angle the zenith luminance is taken at unless a driver says otherwise: the
  // fit of Yz runs away as the sun nears the zenith.
  static constexpr float kDefaultZenithClamp = 0.14f;

  // The table every driver without its own data starts from: no Perez coefficients, zenith 0.3,
  // multiplier 1 and the identity as colour matrix.
  static SkyData makeDefaultDatas();
  // The process's shared default table, made on first use. Drivers without their own data compute
  // into this very table, so it holds the last such driver's values.
  static const std::shared_ptr<SkyData>& defaultDatas();

  // theta = arccos(direction.z), phi = atan2(direction.x, direction.y), for a unit direction towards
  // the sun in the sky's z-up frame.
  static SunCoordinate GetSunCoordinate(const engine::Vec3& direction);

  // Entries 0 to 4: the Perez coefficients A to E of each channel, linear in the turbidity.
  static void CalculateTurbidity(float turbidity, SkyData& datas);

  // The relative brightness of the sky at view zenith angle theta and angle gamma from the sun.
  static float PerezFunction(float A, float B, float C, float D, float E, float theta, float gamma);

  // Entry 5: the zenith xyY value divided by the Perez function at the zenith, so that the shader
  // gets the sky value by one multiplication. Needs the coefficients (entries 0 to 4). The luminance
  // uses the sun angle no smaller than `clamp`; the chromaticity uses the angle itself.
  static void CalculateZenith(float turbidity, float sunTheta, float clamp, SkyData& datas);

  // Entries 7 to 9: CIE XYZ to linear RGB (sRGB primaries, D65 white).
  static void CalculateChannels(SkyData& datas);

  // The size of the sun disc after its fade below the horizon: full size down to the horizon
  // (theta at the rounded quarter turn), gone once theta passes the horizon by sunLerp of a quarter
  // turn.
  static float sunDiscSize(float sunSize, float sunTheta, float sunLerp);

  // The colour the sky shader draws in that direction (engine frame, y up; need not be unit
  // length) from the properties of a sky material, gamma-corrected red, green and blue in 0..1.
  // `time` is the shader's uTime, which only makes the stars twinkle.
  static engine::Vec3 skyColour(const engine::Material& sky, const engine::Vec3& direction, float time = 0.f);
};

}  // namespace scenery
