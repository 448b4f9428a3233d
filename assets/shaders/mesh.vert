#version 330 core
// Each instance of the draw places the model in the world and tints it: a rigid model (a tile's
// slab, face, column) is drawn once for all of its copies, one instance each; the animated models
// come with their parts already placed in the world and coloured, drawn together with an instance
// that leaves them there.
// Faces are flat: a triangle's normal, and with it the light of the directional lights and the
// ambient, comes from its last vertex alone (corners are shared between faces of different
// directions), worked out here once per vertex instead of once per pixel.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aTinted;
layout(location = 4) in mat4 aPlace;        // the instance's model to world
layout(location = 8) in mat3 aPlaceNormals;  // its inverse transpose
layout(location = 11) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirTowardLight[4];  // unit vectors
uniform vec3 uDirColor[4];
out vec3 vWorldPos;
flat out vec3 vNormal;
out vec3 vColor;
flat out vec3 vLight;
void main() {
  vec4 world = aPlace * vec4(aPos, 1.0);
  vWorldPos = world.xyz;
  vec3 n = normalize(aPlaceNormals * aNormal);
  vNormal = n;
  vColor = aColor * (aTinted > 0.5 ? aTint.rgb : vec3(1.0));
  float hemi = 0.5 + 0.5 * n.y;
  vec3 light = uAmbient * mix(0.55, 1.0, hemi);
  for (int i = 0; i < uDirCount; ++i)
    light += uDirColor[i] * max(dot(n, uDirTowardLight[i]), 0.0);
  vLight = light;
  gl_Position = uViewProj * world;
}
