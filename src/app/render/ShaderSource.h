#pragma once

// The shaders under assets/shaders are written once, in the GLSL both targets share, and start
// with "#version 330 core". Before compiling, the version line is replaced by the one of the
// context: unchanged for OpenGL 3.3 core, "#version 300 es" with default precisions for WebGL2.
// A "#line" directive keeps the compiler's line numbers those of the file.

#include <string>
#include <string_view>

namespace app::render {

enum class ShaderDialect { Glsl330Core, GlslEs300 };

// The dialect of the context this build draws with.
constexpr ShaderDialect kBuildDialect =
#if defined(__EMSCRIPTEN__)
    ShaderDialect::GlslEs300;
#else
    ShaderDialect::Glsl330Core;
#endif

// The header a shader of that dialect starts with, ending in a line feed.
std::string_view shaderHeader(ShaderDialect dialect);

// `source` with its version line (the first line when it starts with "#version", after any
// blank lines and comments before it) replaced by the dialect's header. A source without one
// gets the header in front.
// `defines` (lines of "#define NAME" or the like, each ending in a line feed) follow the header,
// so one source builds variants that leave out what a frame does not need.
std::string shaderForDialect(std::string_view source, ShaderDialect dialect, std::string_view defines = {});

}  // namespace app::render
