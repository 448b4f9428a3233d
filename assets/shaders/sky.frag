#version 330 core

// The daylight sky of the Preetham model. SkyDriver computes the per-sun quantities on the
// processor and writes them as uniforms of the same names; here the sky is evaluated per view
// direction: the Perez distribution scales the zenith value per channel of CIE xyY, which becomes
// XYZ and then linear RGB through the colour matrix. Then exposure on the luminance, the sun disc,
// the night colour and a procedural star layer, and finally gamma.
//
// SkyDriverHelper::skyColour (src/scenery/SkyDriverHelper.cpp) repeats this evaluation on the
// processor for tests; keep the two in step.
//
// The model is smooth, so a frame takes it from a smaller picture: built with SKY_BASE this shades
// that picture (no sun disc, no stars; alpha says how far stars may show), and with SKY_COMPOSE it
// puts the picture on screen, adding the stars (with STARS) at full resolution. The sharp sun disc
// is drawn by the plain variant over a small box around it.

in vec3 vDir;
flat in vec3 vSunDir;
flat in vec3 vSunColour;
out vec4 fragColor;

uniform vec4 zenith;   // zenith xyY over the Perez function at the zenith
uniform vec4 propA, propB, propC, propD, propE;  // Perez coefficients per channel x, y, Y
uniform vec4 difR, difG, difB;  // rows of the CIE XYZ to linear RGB matrix
uniform vec4 tint;     // colour factor times exposure
uniform vec4 mcol;     // night colour (rgb) and its weight (a)
// phi and theta, the sun's azimuth and zenith angle, are read by sky.vert.
uniform float sunS;    // sun disc size, already faded below the horizon
uniform float starLerp;  // blend of the star layer
uniform vec2 star;     // star offset: turns of the star sphere
uniform float uTime;   // seconds, for the twinkle
#ifdef SKY_COMPOSE
uniform sampler2D uSky;  // the SKY_BASE picture
in vec3 vPictureAt;
#endif

const float kHorizonLift = 0.001;    // smallest view height the model is evaluated at
const float kBelowFadeHeight = 0.35; // below the horizon the sky darkens over this height
const float kSunRadius = 0.03;       // angular radius of a sun disc of size 1, radians
const float kStarScale = 90.0;       // star cells per unit of direction
const float kStarDensity = 0.97;     // cells whose first hash is above this hold a star
const float kTwoPi = 6.2831853;

// A 3D integer hash (Jarzynski and Olano's pcg3d), identical on the processor.
uvec3 pcg3d(uvec3 v) {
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

vec3 unitHash(uvec3 h) { return vec3(h) / 4294967295.0; }

float starField(vec3 d, vec2 offset, float time) {
  // The offset turns the star sphere: its second component about x (the axis the sun turns about),
  // its first about the vertical.
  float a = kTwoPi * offset.y;
  float b = kTwoPi * offset.x;
  vec3 r1 = vec3(d.x, d.y * cos(a) - d.z * sin(a), d.y * sin(a) + d.z * cos(a));
  vec3 q = vec3(r1.x * cos(b) - r1.y * sin(b), r1.x * sin(b) + r1.y * cos(b), r1.z);

  vec3 p = q * kStarScale;
  ivec3 cell = ivec3(floor(p));
  uvec3 h1 = pcg3d(uvec3(cell));
  vec3 f1 = unitHash(h1);
  if (f1.x < kStarDensity) return 0.0;
  vec3 f2 = unitHash(pcg3d(h1));
  vec3 centre = vec3(cell) + 0.3 + 0.4 * f2;
  float dist = length(p - centre);
  float twinkle = 0.7 + 0.3 * sin(time * (1.5 + 3.0 * f1.z) + kTwoPi * f1.y);
  return (1.0 - smoothstep(0.05, 0.3, dist)) * (0.4 + 0.6 * f1.y) * twinkle;
}

void main() {
#ifdef SKY_COMPOSE
  vec4 base = texture(uSky, vPictureAt.xy / vPictureAt.z * 0.5 + 0.5);
#ifdef STARS
  // The stars are mixed in before the gamma, as in the full evaluation below.
  vec3 e = normalize(vDir);
  vec3 d = vec3(e.x, e.z, e.y);
  float s = base.a > 0.0 ? starField(d, star, uTime) * starLerp * base.a : 0.0;
  vec3 rgb = mix(pow(base.rgb, vec3(2.2)), vec3(1.0), clamp(s, 0.0, 1.0));
  fragColor = vec4(pow(clamp(rgb, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
#else
  fragColor = vec4(base.rgb, 1.0);
#endif
#else
#ifdef LIT_PROBE
  // The probe's picture is the sky above the horizon: x runs once round, y from the horizon up.
  vec2 at = vDir.xy * 0.5 + 0.5;
  float azimuth = at.x * kTwoPi;
  float height = at.y * 0.25 * kTwoPi;
  vec3 e = vec3(cos(height) * sin(azimuth), sin(height), cos(height) * cos(azimuth));
#else
  vec3 e = normalize(vDir);
#endif
  // The engine is y-up, the sky z-up.
  vec3 d = vec3(e.x, e.z, e.y);
  // Below the horizon the model has nothing to say: the horizon's colour, darkening downwards.
  float below = clamp(-d.z / kBelowFadeHeight, 0.0, 1.0);
  vec3 v = normalize(vec3(d.xy, max(d.z, kHorizonLift)));

  vec3 sunDir = vSunDir;
  float cosGamma = clamp(dot(v, sunDir), -1.0, 1.0);
  float gamma = acos(cosGamma);
  vec3 F = (1.0 + propA.xyz * exp(propB.xyz / v.z)) *
           (1.0 + propC.xyz * exp(propD.xyz * gamma) + propE.xyz * cosGamma * cosGamma);
  vec3 xyY = zenith.xyz * F;

  float Y = max(xyY.z, 0.0);
  float yc = max(xyY.y, 1e-4);
  vec3 XYZ = vec3(xyY.x / yc * Y, Y, (1.0 - xyY.x - xyY.y) / yc * Y);
  vec3 rgb = max(vec3(dot(difR.xyz, XYZ), dot(difG.xyz, XYZ), dot(difB.xyz, XYZ)), vec3(0.0));
  rgb *= tint.rgb;
  // Exposure on the luminance keeps the hue: 1 - exp(-L) compresses the bright sky round the sun.
  float L = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
  if (L > 1e-6) rgb *= (1.0 - exp(-L)) / L;
  float lit = 1.0 - exp(-L);
#ifdef LIT_PROBE
  // How bright the sky is here, before the stars: where it stays at the stars' threshold (0.2,
  // below) or above, no star can show. Four times as bright, so that eight bits resolve the dark
  // end finely.
  fragColor = vec4(vec3(clamp(lit * 4.0, 0.0, 1.0)), 1.0);
#else
  rgb *= 1.0 - 0.5 * below;

#ifndef SKY_BASE
  float gammaTrue = acos(clamp(dot(d, sunDir), -1.0, 1.0));
  float radius = kSunRadius * sunS;
  if (radius > 0.0) {
    float disc = (1.0 - smoothstep(0.75 * radius, radius, gammaTrue)) * (1.0 - below);
    rgb += vSunColour * disc;  // added, so the disc stands out of the bright glow round it
  }
#endif

  rgb += mcol.rgb * mcol.a;

  float dark = 1.0 - smoothstep(0.02, 0.2, lit);
#ifdef SKY_BASE
  // The finished colour but for the disc and the stars; alpha is how much of starLerp a star
  // here would get.
  fragColor = vec4(pow(clamp(rgb, 0.0, 1.0), vec3(1.0 / 2.2)), clamp(dark * (1.0 - below), 0.0, 1.0));
#else
  // The star hash is the costliest part of a pixel: skipped where no star can show.
  float starWeight = starLerp * dark * (1.0 - below);
  float s = 0.0;
#ifdef STARS
  // Built apart for skies dark enough somewhere to show stars: a software rasteriser works the
  // hash out for every pixel, whatever the test in front of it says.
  s = starWeight > 0.0 ? starField(d, star, uTime) * starWeight : 0.0;
#endif
  rgb = mix(rgb, vec3(1.0), clamp(s, 0.0, 1.0));

  fragColor = vec4(pow(clamp(rgb, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
#endif
#endif
#endif
}
