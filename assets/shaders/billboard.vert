#version 330 core
// Particles (mode 0: camera-facing quads around a point) and floating labels (mode 1: quads given
// corner by corner in the world).
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
uniform mat4 uView;
uniform mat4 uProj;
uniform int uMode;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vColor = aColor;
  vCorner = aCorner;
  vec4 eye = uView * vec4(aPos, 1.0);
  if (uMode == 0) eye.xy += aCorner * aSize;
  gl_Position = uProj * eye;
}
