#version 330 core
// Premultiplied output: textures are premultiplied on upload, the tint is straight.
in vec2 vUv;
in vec2 vLocal;
flat in vec4 vColor;
// x: below 0 no radial fill, else the part shown, clockwise from the top.
// y: below 0 the level of detail follows the screen as usual. Otherwise every fragment samples that
// mipmap level: a nine-sliced picture's pieces stretch by different amounts, and sampled each at
// its own level they would meet at lines of different blur (seams across a rounded button).
// z: 1 for a textured element, 0 for a flat one.
flat in vec3 vFillLodTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  float radialFill = vFillLodTextured.x;
  if (radialFill >= 0.0) {
    vec2 d = vLocal - vec2(0.5);
    float a = atan(d.x, d.y);
    float f = (a < 0.0 ? a + 6.28318530718 : a) / 6.28318530718;
    if (f > radialFill) discard;
  }
  vec4 texel = vec4(1.0);
  if (vFillLodTextured.z > 0.5) texel = vFillLodTextured.y >= 0.0 ? textureLod(uTex, vUv, vFillLodTextured.y) : texture(uTex, vUv);
  fragColor = texel * vec4(vColor.rgb * vColor.a, vColor.a);
}
