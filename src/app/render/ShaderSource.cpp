#include "app/render/ShaderSource.h"

namespace app::render {

std::string_view shaderHeader(ShaderDialect dialect) {
  switch (dialect) {
    case ShaderDialect::GlslEs300:
      // ES fragment shaders have no default float precision; high precision everywhere keeps the
      // sky's and the lights' sums as the desktop computes them.
      return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    case ShaderDialect::Glsl330Core:
      break;
  }
  return "#version 330 core\n";
}

std::string shaderForDialect(std::string_view source, ShaderDialect dialect, std::string_view defines) {
  // Find the #version directive: only blank lines and // comments may come before it.
  std::size_t lineStart = 0;
  int lineNumber = 1;
  while (lineStart < source.size()) {
    std::size_t end = source.find('\n', lineStart);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(lineStart, end - lineStart);
    const std::size_t first = line.find_first_not_of(" \t\r");
    line = first == std::string_view::npos ? std::string_view() : line.substr(first);
    if (line.rfind("#version", 0) == 0) {
      std::string out(shaderHeader(dialect));
      out += defines;
      out += "#line " + std::to_string(lineNumber + 1) + "\n";
      if (end < source.size()) out.append(source.substr(end + 1));
      return out;
    }
    if (!line.empty() && line.rfind("//", 0) != 0) break;
    lineStart = end + 1;
    ++lineNumber;
  }
  std::string out(shaderHeader(dialect));
  out += defines;
  out += "#line 1\n";
  out.append(source);
  return out;
}

}  // namespace app::render
