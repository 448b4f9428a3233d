// The shaders are written once and compiled for the desktop's OpenGL 3.3 core profile and for the
// browser's WebGL2 (GLSL ES 3.00). The version switch is checked on its own, and every shader of
// assets/shaders is compiled and linked in a real OpenGL ES 3.0 context (Mesa's, on the tests'
// virtual display), so a construct only the desktop accepts fails here and not in a browser.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GlContextTest.h"
#include "app/render/FrameRenderer.h"
#include "app/render/ShaderSource.h"

namespace {

using app::render::ShaderDialect;
using app::render::shaderForDialect;
using app::render::shaderHeader;

TEST(ShaderSource, TheVersionLineBecomesTheDialectsHeaderAndLineNumbersStay) {
  struct Case {
    const char* name;
    std::string source;
    std::string body;  // what follows the header
  };
  const Case cases[] = {
      {"the version on the first line", "#version 330 core\nvoid main() {}\n", "#line 2\nvoid main() {}\n"},
      {"comments and blank lines before it", "// the sky\n\n  #version 330 core\nuniform float t;\n",
       "#line 4\nuniform float t;\n"},
      {"a version line with nothing after it", "#version 330 core", "#line 2\n"},
      {"no version at all", "void main() {}\n", "#line 1\nvoid main() {}\n"},
      {"a version after code is the code's", "float x;\n#version 330 core\n", "#line 1\nfloat x;\n#version 330 core\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const ShaderDialect d : {ShaderDialect::Glsl330Core, ShaderDialect::GlslEs300})
      EXPECT_EQ(shaderForDialect(c.source, d), std::string(shaderHeader(d)) + c.body);
  }
  // Defines follow the header, before the line numbers are set back to the file's.
  EXPECT_EQ(shaderForDialect("#version 330 core\nvoid main() {}\n", ShaderDialect::GlslEs300, "#define A\n#define B 2\n"),
            std::string(shaderHeader(ShaderDialect::GlslEs300)) + "#define A\n#define B 2\n#line 2\nvoid main() {}\n");
  EXPECT_EQ(shaderForDialect("void main() {}\n", ShaderDialect::Glsl330Core, "#define A\n"),
            "#version 330 core\n#define A\n#line 1\nvoid main() {}\n");
  EXPECT_EQ(shaderHeader(ShaderDialect::Glsl330Core), "#version 330 core\n");
  EXPECT_EQ(std::string(shaderHeader(ShaderDialect::GlslEs300)).rfind("#version 300 es\nprecision highp float;\n", 0), 0u);
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compiles a shader; the driver's log when it fails, empty when it builds.
std::string compileLog(GLenum kind, const std::string& source, GLuint& shader) {
  shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != 0) return {};
  char log[4096] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  return std::string("does not compile: ") + (log[0] != '\0' ? log : "(no log)");
}

class EsContext : public test_support::GlContextTest {
 protected:
  EsContext() : GlContextTest(Api::Es30) {}
  void SetUp() override {
    GlContextTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(epoxy_is_desktop_gl() == 0) << "the context is not an ES one";
  }
};

TEST_F(EsContext, EveryShaderOfTheGameBuildsAsGlslEs300) {
  const std::filesystem::path dir = std::filesystem::path(PASSO_ASSETS_DIR) / "shaders";
  std::map<std::string, std::map<std::string, std::filesystem::path>> programs;  // name -> vert/frag
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    programs[entry.path().stem().string()][entry.path().extension().string()] = entry.path();
  ASSERT_FALSE(programs.empty()) << dir;
  // Every variant the renderer builds, too (a define only some shaders know changes nothing in the
  // others).
  using app::render::FrameRenderer;
  const std::vector<std::string> variants = {"",
                                             FrameRenderer::kPointLightsDefine,
                                             FrameRenderer::kStarsDefine,
                                             FrameRenderer::kLitProbeDefine,
                                             FrameRenderer::kSkyBaseDefine,
                                             FrameRenderer::kSkyComposeDefine,
                                             std::string(FrameRenderer::kSkyComposeDefine) + FrameRenderer::kStarsDefine};
  for (const auto& [name, stages] : programs)
    for (const std::string& defines : variants) {
      SCOPED_TRACE("the shader " + name + " with \"" + defines + "\"");
      ASSERT_EQ(stages.count(".vert") + stages.count(".frag"), 2u) << "a program needs a .vert and a .frag";
      GLuint vs = 0, fs = 0;
      EXPECT_EQ(compileLog(GL_VERTEX_SHADER, shaderForDialect(readFile(stages.at(".vert")), ShaderDialect::GlslEs300, defines), vs), "");
      EXPECT_EQ(compileLog(GL_FRAGMENT_SHADER, shaderForDialect(readFile(stages.at(".frag")), ShaderDialect::GlslEs300, defines), fs), "");
      const GLuint p = glCreateProgram();
      glAttachShader(p, vs);
      glAttachShader(p, fs);
      glLinkProgram(p);
      GLint linked = 0;
      glGetProgramiv(p, GL_LINK_STATUS, &linked);
      char log[4096] = {};
      if (linked == 0) glGetProgramInfoLog(p, sizeof log, nullptr, log);
      EXPECT_NE(linked, 0) << "does not link: " << log;
      glDeleteProgram(p);
      glDeleteShader(vs);
      glDeleteShader(fs);
    }
}

// A shader the desktop accepts and ES does not (an integer where a float is wanted) is refused
// by the same context, so the check above can fail.
TEST_F(EsContext, ADesktopOnlyConstructIsRefused) {
  GLuint s = 0;
  const std::string source = "#version 330 core\nout vec4 c;\nvoid main() { float x = 1; c = vec4(x); }\n";
  EXPECT_NE(compileLog(GL_FRAGMENT_SHADER, shaderForDialect(source, ShaderDialect::GlslEs300), s), "");
  glDeleteShader(s);
  EXPECT_EQ(compileLog(GL_FRAGMENT_SHADER, shaderForDialect("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
                                                            ShaderDialect::GlslEs300), s), "");
  glDeleteShader(s);
}

}  // namespace
