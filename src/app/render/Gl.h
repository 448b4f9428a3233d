#pragma once

// Small owners of OpenGL objects (programs, textures, buffers, an off-screen target), so the
// renderers never leak a name or forget a binding. Everything here needs a current context:
// OpenGL 3.3 core on the desktop, WebGL2 in the browser (GlApi.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/GlApi.h"

namespace app::render {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; on failure returns false with the compiler's log in `error` and keeps
  // whatever program it had.
  // `defines` go at the head of both shaders (see shaderForDialect).
  bool build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error,
             std::string_view defines = {});
  bool valid() const { return id_ != 0; }
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }

  // -1 for a uniform the program does not have (the driver may drop unused ones); setting it is
  // then a no-op, as in GL.
  GLint location(std::string_view name) const;
  void set(std::string_view name, float v) const { glUniform1f(location(name), v); }
  void set(std::string_view name, int v) const { glUniform1i(location(name), v); }
  void set(std::string_view name, const glm::vec2& v) const { glUniform2f(location(name), v.x, v.y); }
  void set(std::string_view name, const glm::vec3& v) const { glUniform3f(location(name), v.x, v.y, v.z); }
  void set(std::string_view name, const glm::vec4& v) const { glUniform4f(location(name), v.x, v.y, v.z, v.w); }
  void set(std::string_view name, const glm::mat4& m) const;

 private:
  void release();
  GLuint id_ = 0;
  mutable std::unordered_map<std::string, GLint> locations_;
};

class Texture {
 public:
  Texture() = default;
  ~Texture();
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // RGBA8 pixels, rows from the top; straight alpha is premultiplied on upload so that linear
  // filtering never bleeds dark fringes.
  void upload(int width, int height, const std::uint8_t* rgbaTopDown, bool premultiply, bool mipmaps);
  // Replaces the pixels of a rectangle (x, y from the top left) of a texture made without mipmaps.
  void uploadRegion(int x, int y, int width, int height, const std::uint8_t* rgbaTopDown, bool premultiply);
  bool valid() const { return id_ != 0; }
  void bind(int unit) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// A vertex array with one interleaved buffer of floats and an optional index buffer.
class VertexArray {
 public:
  struct Attribute {
    GLuint location;
    int components;
  };

  VertexArray() = default;
  ~VertexArray();
  VertexArray(VertexArray&& other) noexcept;
  VertexArray& operator=(VertexArray&& other) noexcept;
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;

  // Sets the layout once; data follows with upload(). `dynamic` buffers are refilled every frame.
  void create(const std::vector<Attribute>& layout, bool dynamic);
  void upload(const float* data, std::size_t floatCount, const std::uint32_t* indices = nullptr, std::size_t indexCount = 0);
  void draw(GLenum mode) const;  // every vertex, or every index when there are indices
  void draw(GLenum mode, std::size_t first, std::size_t count) const;
  // Indices first .. first + count - 1 of the index buffer.
  void drawIndexed(GLenum mode, std::size_t first, std::size_t count) const;
  // The same indices drawn `instances` times, each instance reading the attributes of `layout`
  // from its own record of `perInstance`'s buffer, records `firstInstance` on (`layout` is the one
  // `perInstance` was created with).
  void drawIndexedInstanced(GLenum mode, std::size_t first, std::size_t count, const VertexArray& perInstance,
                            const std::vector<Attribute>& layout, std::size_t firstInstance, std::size_t instances) const;
  std::size_t vertexCount() const { return vertices_; }
  bool valid() const { return vao_ != 0; }

 private:
  void release();
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  int stride_ = 0;
  bool dynamic_ = false;
  std::size_t vertices_ = 0, indices_ = 0;
  std::size_t vboBytes_ = 0, eboBytes_ = 0;
};

class TextureTarget;

// An off-screen colour + depth target. Frames are drawn here and then copied to the window, so a
// screenshot reads exactly what was drawn even when the window is hidden or covered.
class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // (Re)creates the target when the size changed; false when the driver refuses it.
  bool resize(int width, int height, int samples);
  void bindForDrawing() const;
  // Copies the frame to the window's framebuffer (resolving multisampling).
  void presentToWindow(int windowWidth, int windowHeight) const;
  // The frame as RGBA8 rows from the top.
  std::vector<std::uint8_t> readPixels() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Binds for reading the single-sampled picture: the target itself, or its resolved copy.
  void bindResolved() const;
  void release();
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  GLuint resolveFbo_ = 0, resolveColour_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

// A colour texture to draw into and then sample: a picture made at a lower resolution once and
// stretched over the frame wherever it is used (linear filtering, edges clamped). No depth.
class TextureTarget {
 public:
  TextureTarget() = default;
  ~TextureTarget();
  TextureTarget(const TextureTarget&) = delete;
  TextureTarget& operator=(const TextureTarget&) = delete;

  // (Re)creates the texture when the size changed; false when the driver refuses it.
  bool resize(int width, int height);
  void bindForDrawing() const;
  void bindTexture(int unit) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();
  GLuint fbo_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace app::render
