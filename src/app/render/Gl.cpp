/*
 * Gives OpenGL names owners: a zero id means nothing is owned, and release() deletes the rest.
 * Shader text runs through shaderForDialect and compile() into a linked Program, and pixels run
 * through premultiplied() into a Texture. A VertexArray needs create(), then upload(), then a
 * draw; a target needs a successful resize() before it is bound, and is then copied, read back or
 * sampled. The shared state is the context itself: vertex array calls end with no array bound,
 * while texture uploads and binds leave their texture bound.
 */
#include "app/render/Gl.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "app/render/ShaderSource.h"

namespace app::render {

namespace {

// The driver's log of a shader or of a program.
template <class GetParameter, class GetLog>
std::string infoLog(GLuint id, GetParameter getParameter, GetLog getLog) {
  // GL counts the closing null in this length and reports 0 when there is no log. The buffer then
  // keeps its single zero byte and the result is an empty string.
  GLint length = 0;
  getParameter(id, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  getLog(id, length, nullptr, log.data());
  // Going through c_str() cuts the string at the first null, so a log of "bad", reported as 4
  // characters, comes back as 3.
  return log.c_str();
}

// Returns a shader the caller has to delete, or 0 with `error` filled in and nothing left to
// delete.
GLuint compile(GLenum kind, std::string_view source, std::string_view defines, std::string& error) {
  GLuint s = glCreateShader(kind);
  // `text` points into this string, so it must live until glShaderSource has copied it.
  const std::string forContext = shaderForDialect(source, kBuildDialect, defines);
  const char* text = forContext.data();
  const GLint length = static_cast<GLint>(forContext.size());
  glShaderSource(s, 1, &text, &length);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    // The log belongs to the shader, so it is fetched before the delete below.
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
            infoLog(s, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program::~Program() { release(); }
// The source is left with id 0, so its destructor deletes nothing. The cached locations move too,
// as they hold only for this program.
Program::Program(Program&& other) noexcept : id_(std::exchange(other.id_, 0)), locations_(std::move(other.locations_)) {}
Program& Program::operator=(Program&& other) noexcept {
  // Without this test a self-move would delete the program before taking it over.
  if (this != &other) {
    release();
    id_ = std::exchange(other.id_, 0);
    locations_ = std::move(other.locations_);
  }
  return *this;
}

void Program::release() {
  if (id_ != 0) glDeleteProgram(id_);
  id_ = 0;
  // Locations are numbers given out by one program; kept past it, they would send values to the
  // wrong uniforms of the next.
  locations_.clear();
}

bool Program::build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error,
                    std::string_view defines) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, defines, error);
  if (vs == 0) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, defines, error);
  if (fs == 0) {
    // The vertex shader is not attached to a program yet, so nothing else would free it on this
    // path.
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program. This covers
  // the failed link below as well.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    error = "link: " + infoLog(p, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(p);
    return false;
  }
  // The old program goes only now that the new one has linked. It may be the one in use, so call
  // use() again after a rebuild.
  release();
  id_ = p;
  return true;
}

GLint Program::location(std::string_view name) const {
  auto it = locations_.find(std::string(name));
  if (it != locations_.end()) return it->second;
  const std::string key(name);
  const GLint loc = glGetUniformLocation(id_, key.c_str());
  // A -1 is cached as well, so a uniform the program lacks costs one driver query and not one per
  // frame.
  locations_.emplace(key, loc);
  return loc;
}

void Program::set(std::string_view name, const glm::mat4& m) const {
  // glUniform calls act on the program in use, so use() comes first, as for the other set()
  // overloads. glm stores matrices by column as GL expects, hence no transpose.
  glUniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(m));
}

Texture::~Texture() { release(); }
// Only the id is taken from the source, which keeps its old width and height; valid() tells
// whether a texture is there, the size does not.
Texture::Texture(Texture&& other) noexcept
    : id_(std::exchange(other.id_, 0)), width_(other.width_), height_(other.height_) {}
Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    release();
    id_ = std::exchange(other.id_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

void Texture::release() {
  if (id_ != 0) glDeleteTextures(1, &id_);
  id_ = 0;
}

namespace {

// Returns a copy, so the caller's pixels stay as they were. `rgba` must hold pixelCount * 4 bytes.
std::vector<std::uint8_t> premultiplied(const std::uint8_t* rgba, std::size_t pixelCount, bool premultiply) {
  std::vector<std::uint8_t> pixels(rgba, rgba + pixelCount * 4);
  if (premultiply)
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      const unsigned a = pixels[i + 3];
      // Adding 127 rounds to the nearest value: colour 201 at alpha 128 gives 25728, plus 127 is
      // 25855, and dividing by 255 gives 101, where plain division would give 100. The largest
      // result is 255, so it fits the byte.
      for (std::size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
    }
  return pixels;
}

}  // namespace

void Texture::upload(int width, int height, const std::uint8_t* rgbaTopDown, bool premultiply, bool mipmaps) {
  // A second upload keeps the name and replaces its storage, so the size may change.
  if (id_ == 0) glGenTextures(1, &id_);
  width_ = width;
  height_ = height;
  const std::vector<std::uint8_t> pixels =
      premultiplied(rgbaTopDown, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), premultiply);
  glBindTexture(GL_TEXTURE_2D, id_);
  // Unpack alignment is context state; 1 says that rows follow each other without padding, as they
  // do in the vector.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows are kept top-down; texture coordinates say v = 0 at the top.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // A mipmap filter on a texture without the smaller levels makes it incomplete, and it would not
  // sample properly, so the filter follows `mipmaps`.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The smaller levels are computed from level 0, so this has to come after the pixels are in.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::uploadRegion(int x, int y, int width, int height, const std::uint8_t* rgbaTopDown, bool premultiply) {
  // A rectangle that leaves the texture is dropped whole, not clipped: in a width of 256, x = 246
  // with width 10 just fits, and x = 250 does nothing.
  if (id_ == 0 || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ || y + height > height_) return;
  const std::vector<std::uint8_t> pixels =
      premultiplied(rgbaTopDown, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), premultiply);
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only level 0 changes; smaller levels would go on showing the old pixels.
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void Texture::bind(int unit) const {
  // This unit stays active afterwards, so a later upload() replaces the binding made here.
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, id_);
}

VertexArray::~VertexArray() { release(); }
// The member initialisers have already set the ids to zero, so the release() inside the assignment
// deletes nothing.
VertexArray::VertexArray(VertexArray&& other) noexcept { *this = std::move(other); }
VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
  if (this != &other) {
    release();
    vao_ = std::exchange(other.vao_, 0);
    vbo_ = std::exchange(other.vbo_, 0);
    ebo_ = std::exchange(other.ebo_, 0);
    stride_ = other.stride_;
    dynamic_ = other.dynamic_;
    vertices_ = other.vertices_;
    indices_ = other.indices_;
    vboBytes_ = other.vboBytes_;
    eboBytes_ = other.eboBytes_;
  }
  return *this;
}

void VertexArray::release() {
  if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = ebo_ = 0;
}

void VertexArray::create(const std::vector<Attribute>& layout, bool dynamic) {
  // Creating again drops the earlier buffers, so their data has to be uploaded anew.
  release();
  dynamic_ = dynamic;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer stores whichever buffer is bound here, so the bind must come before the
  // loop.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  stride_ = 0;
  // The whole stride is needed before the first attribute can be set. Components 2 and 4 make 6
  // floats, a stride of 24 bytes, with the attributes at bytes 0 and 8.
  for (const auto& a : layout) stride_ += a.components;
  std::size_t offset = 0;
  for (const auto& a : layout) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride_ * static_cast<int>(sizeof(float)),
                          reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<std::size_t>(a.components);
  }
  glBindVertexArray(0);
}

// Needs create() first; `data` holds the attributes of each vertex in layout order. Without
// `indices`, an earlier index buffer and its count stay in force, and draw(mode) goes on using
// them.
void VertexArray::upload(const float* data, std::size_t floatCount, const std::uint32_t* indices, std::size_t indexCount) {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = floatCount * sizeof(float);
  const GLenum usage = dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  // New storage every time, also for a buffer refilled every frame: writing into storage that a
  // draw still waiting in the driver reads would make the driver finish that draw first (a
  // software rasteriser finishes the whole frame so far), while fresh storage lets the old one go
  // when its draws are done.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
  vboBytes_ = bytes;
  // Counts whole records: 12 floats at stride 2 are 6 vertices. The test keeps an empty layout
  // from dividing by zero.
  vertices_ = stride_ > 0 ? floatCount / static_cast<std::size_t>(stride_) : 0;
  if (indices != nullptr) {
    if (ebo_ == 0) glGenBuffers(1, &ebo_);
    // The index buffer binding is part of the vertex array's state. Made while the array is bound,
    // it comes back whenever a draw binds the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(std::uint32_t)), indices, usage);
    eboBytes_ = indexCount * sizeof(std::uint32_t);
    indices_ = indexCount;
  }
  glBindVertexArray(0);
}

void VertexArray::draw(GLenum mode) const {
  if (vao_ == 0) return;
  glBindVertexArray(vao_);
  // Indices win over plain vertices; with neither, nothing is drawn.
  if (ebo_ != 0 && indices_ > 0)
    glDrawElements(mode, static_cast<GLsizei>(indices_), GL_UNSIGNED_INT, nullptr);
  else if (vertices_ > 0)
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices_));
  glBindVertexArray(0);
}

// Draws vertex records in buffer order and ignores any index buffer. The caller keeps first +
// count within vertexCount().
void VertexArray::draw(GLenum mode, std::size_t first, std::size_t count) const {
  if (vao_ == 0 || count == 0) return;
  glBindVertexArray(vao_);
  glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
  glBindVertexArray(0);
}

void VertexArray::drawIndexed(GLenum mode, std::size_t first, std::size_t count) const {
  // Of 6 indices, first 3 with count 3 is drawn; count 4 would pass the end, and the call does
  // nothing.
  if (vao_ == 0 || ebo_ == 0 || count == 0 || first + count > indices_) return;
  glBindVertexArray(vao_);
  // With an index buffer bound, the last argument is a byte offset and not an address: first 3
  // becomes 12.
  glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
  glBindVertexArray(0);
}

// Points attributes of this array at the other object's buffer. They stay so after the call, so
// the locations in `layout` must differ from those of the mesh itself.
void VertexArray::drawIndexedInstanced(GLenum mode, std::size_t first, std::size_t count, const VertexArray& perInstance,
                                       const std::vector<Attribute>& layout, std::size_t firstInstance,
                                       std::size_t instances) const {
  if (vao_ == 0 || ebo_ == 0 || count == 0 || first + count > indices_ || instances == 0 ||
      firstInstance + instances > perInstance.vertices_)
    return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, perInstance.vbo_);
  const auto strideBytes = static_cast<std::size_t>(perInstance.stride_) * sizeof(float);
  // The GL versions in use have no draw call with a first instance, so the attribute offset does
  // that work: with records of 8 floats, firstInstance 3 starts at byte 96.
  std::size_t offset = firstInstance * strideBytes;
  for (const auto& a : layout) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(strideBytes),
                          reinterpret_cast<const void*>(offset));
    // Divisor 1 steps the attribute once per instance; the default of 0 would step it per vertex.
    glVertexAttribDivisor(a.location, 1);
    offset += static_cast<std::size_t>(a.components) * sizeof(float);
  }
  glDrawElementsInstanced(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(first * sizeof(std::uint32_t)), static_cast<GLsizei>(instances));
  glBindVertexArray(0);
}

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::release() {
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  if (resolveFbo_ != 0) glDeleteFramebuffers(1, &resolveFbo_);
  if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
  if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
  if (resolveColour_ != 0) glDeleteRenderbuffers(1, &resolveColour_);
  fbo_ = colour_ = depth_ = resolveFbo_ = resolveColour_ = 0;
  width_ = height_ = 0;
}

bool RenderTarget::resize(int width, int height, int samples) {
  // An unchanged target is kept, which makes the call cheap enough for each frame. Testing fbo_
  // makes a released target build again.
  if (width == width_ && height == height_ && samples == samples_ && fbo_ != 0) return true;
  release();
  // Set after release(), which zeroes the size.
  width_ = width;
  height_ = height;
  samples_ = samples;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth takes the same sample count as colour, since GL calls a framebuffer with mixed counts
  // incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // The check looks at the bound framebuffer, so the result is taken before the resolve
  // framebuffer replaces it.
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // A multisampled target is resolved into a single-sampled copy first, to read pixels from and to
  // blit to the window; a single-sampled one is read and shown as it is.
  if (samples <= 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) release();
    return ok;
  }
  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glGenRenderbuffers(1, &resolveColour_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
  // Colour only: the resolving blit copies no depth.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // One incomplete framebuffer discards both, so a failed resize() leaves an empty target.
  if (!ok) release();
  return ok;
}

void RenderTarget::bindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The viewport is not put back later; drawing to a surface of another size has to set its own.
  glViewport(0, 0, width_, height_);
}

void RenderTarget::presentToWindow(int windowWidth, int windowHeight) const {
  bindResolved();
  // Must follow bindResolved(), which may leave the resolve framebuffer as the draw side.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The sizes may differ, and linear filtering then scales the picture. GL allows that because the
  // read side is single-sampled by now.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::bindResolved() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  if (resolveFbo_ == 0) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
  // GL resolves multisampling only between rectangles of equal size, so scaling is left to
  // presentToWindow().
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
}

std::vector<std::uint8_t> RenderTarget::readPixels() const {
  bindResolved();
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::vector<std::uint8_t> topDown(bottomUp.size());
  // GL hands out the bottom row first. At height 3, output row 0 comes from row 2, row 1 from row
  // 1 and row 2 from row 0.
  for (int y = 0; y < height_; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(height_ - 1 - y)), rowBytes,
                topDown.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y)));
  return topDown;
}

TextureTarget::~TextureTarget() { release(); }

void TextureTarget::release() {
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  fbo_ = texture_ = 0;
  width_ = height_ = 0;
}

bool TextureTarget::resize(int width, int height) {
  if (width == width_ && height == height_ && fbo_ != 0) return true;
  release();
  width_ = width;
  height_ = height;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Null pixels reserve storage with undefined content, so the target has to be cleared or fully
  // drawn before it is sampled.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) release();
  return ok;
}

void TextureTarget::bindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

// Another framebuffer must be bound before drawing with this texture, since sampling a texture
// while drawing into it is undefined in GL.
void TextureTarget::bindTexture(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
}

}  // namespace app::render
