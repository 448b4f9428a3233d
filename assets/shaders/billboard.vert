#version 330 core
// Particles (mode 0: camera-facing quads around a point) and floating labels (mode 1: quads given
// corner by corner in the world, each with its text's place in the texture and the reach of its
// dark rim there).
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
layout(location = 4) in vec4 aTextPlace;  // left, top, right, bottom
layout(location = 5) in vec2 aRimReach;
uniform mat4 uView;
uniform mat4 uProj;
uniform int uMode;
out vec2 vCorner;
out vec4 vColor;
flat out vec4 vTextPlace;
flat out vec2 vRimReach;
void main() {
  vColor = aColor;
  vTextPlace = aTextPlace;
  vRimReach = aRimReach;
  vCorner = aCorner;
  vec4 eye = uView * vec4(aPos, 1.0);
  if (uMode == 0) eye.xy += aCorner * aSize;
  gl_Position = uProj * eye;
}
