#version 330 core
in vec2 vCorner;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  if (uMode == 0) {
    // A soft round spark with a hot centre, additive.
    float r = length(vCorner);
    if (r > 1.0) discard;
    float glow = pow(1.0 - r, 1.6);
    fragColor = vec4(vColor.rgb * vColor.a * glow, 0.0);
  } else {
    vec4 texel = texture(uTex, vCorner);
    fragColor = texel * vec4(vColor.rgb * vColor.a, vColor.a);
  }
}
