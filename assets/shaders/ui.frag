#version 330 core
// Premultiplied output: textures are premultiplied on upload, the tint is straight.
in vec2 vUv;
in vec2 vLocal;
uniform sampler2D uTex;
uniform int uTextured;
uniform vec4 uColor;
uniform float uRadialFill;  // below 0: no radial fill; else the part shown, clockwise from the top
out vec4 fragColor;
void main() {
  if (uRadialFill >= 0.0) {
    vec2 d = vLocal - vec2(0.5);
    float a = atan(d.x, d.y);
    float f = (a < 0.0 ? a + 6.28318530718 : a) / 6.28318530718;
    if (f > uRadialFill) discard;
  }
  vec4 texel = uTextured != 0 ? texture(uTex, vUv) : vec4(1.0);
  fragColor = texel * vec4(uColor.rgb * uColor.a, uColor.a);
}
