#version 330 core
// The interface and flat overlays: screen pixels in, a texture coordinate and the place within
// the element (0..1 across it) out.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
uniform mat4 uProj;
out vec2 vUv;
out vec2 vLocal;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
