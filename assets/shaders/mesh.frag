#version 330 core
// Flat low-poly shading: a sky-and-ground ambient, directional lights (the sun, the night light)
// and point lights (a lightning flash), with a soft rim so shapes read against the sky.
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vColor;
uniform vec4 uTint;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirTowardLight[4];
uniform vec3 uDirColor[4];
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 albedo = vColor * uTint.rgb;
  float hemi = 0.5 + 0.5 * n.y;
  vec3 light = uAmbient * mix(0.55, 1.0, hemi);
  for (int i = 0; i < uDirCount; ++i)
    light += uDirColor[i] * max(dot(n, normalize(uDirTowardLight[i])), 0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i] - vWorldPos;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  vec3 toEye = normalize(uCameraPos - vWorldPos);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.12;
  vec3 c = albedo * light + rim;
  fragColor = vec4(c / (1.0 + 0.15 * max(c - 1.0, 0.0)), 1.0);
}
