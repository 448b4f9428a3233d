#version 330 core
// One draw per model: each vertex names its part, whose placement in the world comes from the
// arrays (parts uPartBase .. uPartBase + 15 of the model in this draw). Faces are flat (each has
// vertices of its own), so the light of the directional lights and the ambient is the same over a
// face and is worked out here, once per vertex instead of once per pixel.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aPart;
layout(location = 4) in float aTinted;
uniform mat4 uParts[16];
uniform mat4 uPartNormals[16];
uniform int uPartBase;
uniform mat4 uViewProj;
uniform vec4 uTint;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirTowardLight[4];
uniform vec3 uDirColor[4];
out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vColor;
out vec3 vLight;
void main() {
  int part = int(aPart + 0.5) - uPartBase;
  vec4 world = uParts[part] * vec4(aPos, 1.0);
  vWorldPos = world.xyz;
  vec3 n = normalize((uPartNormals[part] * vec4(aNormal, 0.0)).xyz);
  vNormal = n;
  vColor = aColor * (aTinted > 0.5 ? uTint.rgb : vec3(1.0));
  float hemi = 0.5 + 0.5 * n.y;
  vec3 light = uAmbient * mix(0.55, 1.0, hemi);
  for (int i = 0; i < uDirCount; ++i)
    light += uDirColor[i] * max(dot(n, normalize(uDirTowardLight[i])), 0.0);
  vLight = light;
  gl_Position = uViewProj * world;
}
