#version 330 core
in vec2 vCorner;
in vec4 vColor;
flat in vec4 vTextPlace;
flat in vec2 vRimReach;
uniform int uMode;
uniform sampler2D uTex;
out vec4 fragColor;

// The text's coverage at a place of the texture; nothing outside the text's own part of it.
float coverage(vec2 at) {
  vec2 inside = step(vTextPlace.xy, at) * step(at, vTextPlace.zw);
  return texture(uTex, at).a * inside.x * inside.y;
}

// A premultiplied layer over what is under it.
vec4 over(vec4 layer, vec4 under) { return layer + (1.0 - layer.a) * under; }

void main() {
  if (uMode == 0) {
    // A soft round spark with a hot centre, additive.
    float r = length(vCorner);
    if (r > 1.0) discard;
    float glow = pow(1.0 - r, 1.6);
    fragColor = vec4(vColor.rgb * vColor.a * glow, 0.0);
  } else {
    // A dark rim, the text four times a little to each side, so that a number reads on a white
    // tile as well as on a dark one; then the text over it.
    const vec3 kRim = vec3(0.05, 0.05, 0.1);
    float rimAlpha = 0.75 * vColor.a;
    vec4 c = vec4(0.0);
    float a = rimAlpha * coverage(vCorner - vec2(vRimReach.x, 0.0));
    c = over(vec4(kRim * a, a), c);
    a = rimAlpha * coverage(vCorner + vec2(vRimReach.x, 0.0));
    c = over(vec4(kRim * a, a), c);
    a = rimAlpha * coverage(vCorner + vec2(0.0, vRimReach.y));
    c = over(vec4(kRim * a, a), c);
    a = rimAlpha * coverage(vCorner - vec2(0.0, vRimReach.y));
    c = over(vec4(kRim * a, a), c);
    a = vColor.a * coverage(vCorner);
    fragColor = over(vec4(vColor.rgb * a, a), c);
  }
}
