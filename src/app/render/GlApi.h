#pragma once

// The OpenGL entry points of the build: libepoxy over the desktop's OpenGL 3.3 core profile, or
// the browser's WebGL2 (OpenGL ES 3.0) through Emscripten's headers. The renderers use only what
// both have.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
