#version 330 core

// The sky behind everything: a full-screen triangle at the far plane whose corners are turned back
// into world directions from the camera (which sits at the origin of uInvViewProj's world).

layout(location = 0) in vec2 aPos;

uniform mat4 uInvViewProj;
uniform float phi;     // sun azimuth
uniform float theta;   // sun zenith angle

out vec3 vDir;  // world direction, engine frame (y up); not unit length, the fragment normalises
// What depends on the sun alone, worked out once per corner rather than once per pixel.
flat out vec3 vSunDir;     // toward the sun, sky frame (z up)
flat out vec3 vSunColour;  // of the disc: reddened near the horizon
#ifdef SKY_COMPOSE
// The view the smaller picture of the sky was shaded through: where a direction lies in it.
uniform mat4 uPictureViewProj;
out vec3 vPictureAt;  // that place, homogeneous (x, y, w): linear across the screen
#endif

void main() {
#ifdef LIT_PROBE
  vDir = vec3(aPos, 0.0);  // the place in the probe's picture, which the fragment makes a direction
#else
  vec4 world = uInvViewProj * vec4(aPos, 1.0, 1.0);
  vDir = world.xyz;
#endif
#ifdef SKY_COMPOSE
  vec4 inPicture = uPictureViewProj * vec4(vDir, 0.0);
  vPictureAt = inPicture.xyw;
#endif
  vSunDir = vec3(sin(theta) * sin(phi), sin(theta) * cos(phi), cos(theta));
  vSunColour = mix(vec3(1.0, 0.45, 0.15), vec3(1.0, 0.96, 0.88), smoothstep(-0.05, 0.35, cos(theta)));
  gl_Position = vec4(aPos, 1.0, 1.0);
}
