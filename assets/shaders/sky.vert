#version 330 core

// The sky behind everything: a full-screen triangle at the far plane whose corners are turned back
// into world directions from the camera (which sits at the origin of uInvViewProj's world).

layout(location = 0) in vec2 aPos;

uniform mat4 uInvViewProj;

out vec3 vDir;  // world direction, engine frame (y up); not unit length, the fragment normalises

void main() {
  vec4 world = uInvViewProj * vec4(aPos, 1.0, 1.0);
  vDir = world.xyz;
  gl_Position = vec4(aPos, 1.0, 1.0);
}
