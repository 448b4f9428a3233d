#version 330 core
// The interface and flat overlays: screen pixels in, a texture coordinate and the place within
// the element (0..1 across it) out. What the fragments need of each element comes with its
// vertices, so that elements sharing a texture are drawn together.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
// Radial fill (below 0: none), mipmap level (below 0: as the screen asks), textured (0 or 1).
layout(location = 4) in vec3 aFillLodTextured;
uniform mat4 uProj;
out vec2 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec3 vFillLodTextured;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vColor = aColor;
  vFillLodTextured = aFillLodTextured;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
