#version 330 core
// Flat low-poly shading: the sky-and-ground ambient and the directional lights (the sun, the night
// light) come lit from the vertices; point lights (the lantern, a lightning flash) fall off over
// a face and are added here, with a soft rim so shapes read against the sky.
in vec3 vWorldPos;
flat in vec3 vNormal;
in vec3 vColor;
flat in vec3 vLight;
#ifdef POINT_LIGHTS
// Built apart for frames with point lights: a software rasteriser runs a loop's body at least once
// per block of pixels, even when there are no lights to add.
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
#endif
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
  vec3 n = vNormal;  // of unit length: flat, as the vertex made it
  vec3 albedo = vColor;
  vec3 light = vLight;
#ifdef POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i] - vWorldPos;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
#endif
  vec3 toEye = normalize(uCameraPos - vWorldPos);
  float edge = 1.0 - max(dot(n, toEye), 0.0);
  float rim = edge * edge * edge * 0.12;  // the cube by products: pow costs a logarithm and an exponential
  vec3 c = albedo * light + rim;
  fragColor = vec4(c / (1.0 + 0.15 * max(c - 1.0, 0.0)), 1.0);
}
