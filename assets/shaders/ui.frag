#version 330 core
// Premultiplied output: textures are premultiplied on upload, the tint is straight.
in vec2 vUv;
in vec2 vLocal;
uniform sampler2D uTex;
uniform int uTextured;
uniform vec4 uColor;
uniform float uRadialFill;  // below 0: no radial fill; else the part shown, clockwise from the top
// Below 0: the level of detail follows the screen as usual. Otherwise every fragment samples that
// mipmap level: a nine-sliced picture's pieces stretch by different amounts, and sampled each at
// its own level they would meet at lines of different blur (seams across a rounded button).
uniform float uLod;
out vec4 fragColor;
void main() {
  if (uRadialFill >= 0.0) {
    vec2 d = vLocal - vec2(0.5);
    float a = atan(d.x, d.y);
    float f = (a < 0.0 ? a + 6.28318530718 : a) / 6.28318530718;
    if (f > uRadialFill) discard;
  }
  vec4 texel = vec4(1.0);
  if (uTextured != 0) texel = uLod >= 0.0 ? textureLod(uTex, vUv, uLod) : texture(uTex, vUv);
  fragColor = texel * vec4(uColor.rgb * uColor.a, uColor.a);
}
