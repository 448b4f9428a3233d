#include "app/render/FrameRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/scene3d/Models.h"
#include "app/scene3d/Particles.h"
#include "app/scene3d/Pose.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"

namespace app::render {

namespace {

constexpr std::size_t kMaxDirectional = 4;
constexpr std::size_t kMaxPoint = 8;
constexpr float kNear = 0.1f;
constexpr float kFar = 600.f;
constexpr int kWorldLabelPixels = 96;  // texture size of a floating label's line
// A model's vertex: position (3), normal (3), colour (3), tinted (1).
constexpr std::size_t kMeshVertexFloats = 10;
const std::vector<VertexArray::Attribute> kMeshLayout = {{0, 3}, {1, 3}, {2, 3}, {3, 1}};
// An instance of a mesh draw: model to world (16), its inverse transpose (9), tint (4).
constexpr std::size_t kInstanceFloats = 29;
const std::vector<VertexArray::Attribute> kInstanceLayout = {{4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {9, 3}, {10, 3}, {11, 4}};
constexpr std::size_t kNoBatch = static_cast<std::size_t>(-1);
constexpr std::uint32_t kNotRenumbered = static_cast<std::uint32_t>(-1);

void writeInstance(float* out, const glm::mat4& place, const engine::Color& tint) {
  const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(place)));
  out = std::copy_n(&place[0][0], 16, out);
  out = std::copy_n(&normals[0][0], 9, out);
  *out++ = tint.r;
  *out++ = tint.g;
  *out++ = tint.b;
  *out = 1.f;
}

// A world label is a text label that belongs to no canvas: it floats in the scene.
bool onCanvas(const engine::GameObject& o) {
  for (const engine::GameObject* p = &o; p != nullptr; p = p->parent())
    if (p->getComponent<engine::ui::Canvas>() != nullptr) return true;
  return false;
}

}  // namespace

CameraView cameraViewOf(const engine::World& world, float aspect) {
  CameraView c;
  engine::GameObject* cam = world.findWithTag("MainCamera");
  if (cam == nullptr) return c;
  c.found = true;
  c.position = cam->position();
  const glm::mat4 camWorld = glm::translate(glm::mat4(1.f), c.position) * glm::mat4_cast(cam->rotation());
  c.view = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(camWorld);
  // A tall phone screen would see a narrow slice of the board through a 60 degree lens: the
  // vertical angle widens until at least kMinHorizontalDegrees fit across.
  const float minHalfWidth = std::tan(glm::radians(FrameRenderer::kMinHorizontalDegrees * 0.5f));
  const float halfHeight = std::max(std::tan(glm::radians(FrameRenderer::kFieldOfViewDegrees * 0.5f)), minHalfWidth / aspect);
  c.projection = glm::perspective(2.f * std::atan(halfHeight), aspect, kNear, kFar);
  return c;
}

FrameRenderer::PassTimes::PassTimes() : on_(std::getenv("PASSO_PASS_TIMES") != nullptr) {}

FrameRenderer::PassTimes::~PassTimes() {
  for (auto& [pass, ms] : passes_) {
    if (ms.empty()) continue;
    std::sort(ms.begin(), ms.end());
    std::fprintf(stderr, "pass %-10s median %.3f ms, p99 %.3f ms\n", pass, ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
  }
}

void FrameRenderer::PassTimes::begin() {
  if (!on_) return;
  glFinish();
  started_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameRenderer::PassTimes::end(const char* pass) {
  if (!on_) return;
  glFinish();
  const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  auto it = std::find_if(passes_.begin(), passes_.end(), [pass](const auto& p) { return std::strcmp(p.first, pass) == 0; });
  if (it == passes_.end()) it = passes_.insert(passes_.end(), {pass, {}});
  it->second.push_back(now - started_);
  started_ = now;
}

FrameRenderer::FrameRenderer(TextRenderer& text, SpriteSource sprites) : text_(text), ui_(text, std::move(sprites)) {}
FrameRenderer::~FrameRenderer() = default;

bool FrameRenderer::init(const engine::Resources& resources, std::string& error) {
  // Builds assets/shaders/<name>.vert and .frag with `build`, or says why not in `error`.
  auto load = [&resources, &error](const char* name, const auto& build) {
    const auto vs = resources.loadText(std::string("shaders/") + name + ".vert");
    const auto fs = resources.loadText(std::string("shaders/") + name + ".frag");
    if (!vs || !fs) {
      error = std::string("the shader ") + name + " is missing from " + resources.root().string() + "/shaders";
      return false;
    }
    std::string why;
    if (!build(*vs, *fs, why)) {
      error = std::string("the shader ") + name + " does not build: " + why;
      return false;
    }
    return true;
  };
  auto into = [](Program& p, const char* defines = "") {
    return [&p, defines](const std::string& vs, const std::string& fs, std::string& why) { return p.build(vs, fs, why, defines); };
  };
  const auto ui = [this](const std::string& vs, const std::string& fs, std::string& why) { return ui_.init(vs, fs, why); };
  if (!load("mesh", into(meshProgram_)) || !load("mesh", into(litMeshProgram_, kPointLightsDefine)) ||
      !load("billboard", into(billboardProgram_)) || !load("ui", ui))
    return false;
  // The sky is scenery: without its shader the board is drawn over a plain colour.
  static const std::string starryCompose = std::string(kSkyComposeDefine) + kStarsDefine;
  skyReady_ = load("sky", into(skyProgram_)) && load("sky", into(starrySkyProgram_, kStarsDefine)) &&
              load("sky", into(skyProbeProgram_, kLitProbeDefine)) && load("sky", into(skyBaseProgram_, kSkyBaseDefine)) &&
              load("sky", into(skyComposeProgram_, kSkyComposeDefine)) &&
              load("sky", into(starrySkyComposeProgram_, starryCompose.c_str()));
  if (!skyReady_) {
    engine::log::warning("cielo: " + error + "; il tabellone si disegna su un colore fisso");
    error.clear();
  }
  // Smooth edges by multisampling on a graphics card; a software rasteriser pays four times the
  // fragment work for it, too much for a steady frame rate, so it draws single-sampled.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = renderer ? renderer : "";
  softwareRenderer_ = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                      name.find("swrast") != std::string::npos;
  samples_ = softwareRenderer_ ? 0 : 4;
  passOrder_ = softwareRenderer_ ? PassOrder::SkyFirstHandedOver : PassOrder::SkyLast;
  fullScreen_.create({{0, 2}}, false);
  const float tri[] = {-1.f, -1.f, 3.f, -1.f, -1.f, 3.f};
  fullScreen_.upload(tri, 6);
  sunBox_.create({{0, 2}}, true);
  // position (3), corner (2), colour (4), size (1)
  billboards_.create({{0, 3}, {1, 2}, {2, 4}, {3, 1}}, true);
  // the same, then the text's place in its texture (4) and the rim's reach there (2)
  labels_.create({{0, 3}, {1, 2}, {2, 4}, {3, 1}, {4, 4}, {5, 2}}, true);
  return true;
}

// Models are made once and never change, so a model is uploaded the first time it is drawn.
const FrameRenderer::GpuModel* FrameRenderer::gpuModel(const scene3d::Model& model) {
  auto it = models_.find(&model);
  if (it != models_.end()) return it->second.get();
  auto m = std::make_unique<GpuModel>();
  m->partFirstVertex.push_back(0);
  m->partFirstIndex.push_back(0);
  for (const scene3d::ModelPart& part : model.parts) {
    // The shader shades each triangle by its last corner, so faces share their corners.
    const scene3d::Mesh mesh = scene3d::withSharedCorners(part.mesh);
    const auto base = static_cast<std::uint32_t>(m->vertices.size() / kMeshVertexFloats);
    for (const auto& v : mesh.vertices)
      m->vertices.insert(m->vertices.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                             v.color.x, v.color.y, v.color.z, part.tinted ? 1.f : 0.f});
    for (std::uint32_t i : mesh.indices) m->indices.push_back(base + i);
    m->partFirstVertex.push_back(m->vertices.size() / kMeshVertexFloats);
    m->partFirstIndex.push_back(m->indices.size());
  }
  m->vao.create(kMeshLayout, false);
  m->vao.upload(m->vertices.data(), m->vertices.size(), m->indices.data(), m->indices.size());
  return models_.emplace(&model, std::move(m)).first->second.get();
}

void FrameRenderer::addFigure(const MeshDraw& d, const FigureView& view) {
  ++counts_.figures;
  const GpuModel& gm = *gpuModel(*d.model);
  const glm::vec3 tint(d.renderer->color.r, d.renderer->color.g, d.renderer->color.b);
  const std::size_t vertexCount = gm.vertices.size() / kMeshVertexFloats;
  inWorld_.resize(vertexCount);
  onScreen_.resize(vertexCount);
  renumbered_.assign(vertexCount, kNotRenumbered);
  // Part by part (a triangle joins corners of one part): first where its corners lie in the world
  // and on screen, which every test needs; then its triangles. Those turned away from the camera
  // are left out here rather than by the driver, after it has shaded their corners, and so is a
  // triangle too small to reach the centre of any pixel, which a single-sampled frame does not
  // draw. Only the corners of the triangles kept are lit and coloured, and passed on.
  for (std::size_t p = 0; p + 1 < gm.partFirstVertex.size(); ++p) {
    const glm::mat4& place = d.partToWorld[p];
    for (std::size_t v = gm.partFirstVertex[p]; v < gm.partFirstVertex[p + 1]; ++v) {
      const float* in = gm.vertices.data() + v * kMeshVertexFloats;
      const glm::vec3 at(place * glm::vec4(in[0], in[1], in[2], 1.f));
      inWorld_[v] = at;
      const glm::vec4 clip = view.viewProj * glm::vec4(at, 1.f);
      onScreen_[v] = clip.w > kNear * 0.5f ? glm::vec3((glm::vec2(clip) / clip.w * 0.5f + 0.5f) * view.pixels, 1.f) : glm::vec3(0.f);
    }
    const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(place)));
    for (std::size_t t = gm.partFirstIndex[p]; t + 2 < gm.partFirstIndex[p + 1]; t += 3) {
      const std::uint32_t corners[3] = {gm.indices[t], gm.indices[t + 1], gm.indices[t + 2]};
      if (!facesCamera(inWorld_[corners[0]], inWorld_[corners[1]], inWorld_[corners[2]], view.eye)) continue;
      if (view.singleSampled && betweenPixelCentres(onScreen_[corners[0]], onScreen_[corners[1]], onScreen_[corners[2]])) continue;
      for (const std::uint32_t c : corners) {
        if (renumbered_[c] == kNotRenumbered) {
          renumbered_[c] = static_cast<std::uint32_t>(figureVertices_.size() / kMeshVertexFloats);
          const float* in = gm.vertices.data() + static_cast<std::size_t>(c) * kMeshVertexFloats;
          const glm::vec3& at = inWorld_[c];
          const glm::vec3 normal = normals * glm::vec3(in[3], in[4], in[5]);
          const glm::vec3 colour = glm::vec3(in[6], in[7], in[8]) * (in[9] > 0.5f ? tint : glm::vec3(1.f));
          const float vertex[kMeshVertexFloats] = {at.x, at.y, at.z, normal.x, normal.y, normal.z, colour.r, colour.g, colour.b, 0.f};
          figureVertices_.insert(figureVertices_.end(), vertex, vertex + kMeshVertexFloats);
        }
        figureIndices_.push_back(renumbered_[c]);
      }
    }
  }
}

void FrameRenderer::update(const engine::World& world, float dt) {
  passTimes_.begin();
  time_ += dt;
  std::unordered_set<std::uint64_t> seen;
  for (engine::Renderer* r : world.findComponents<engine::Renderer>()) {
    const engine::GameObject& o = r->gameObject();
    seen.insert(o.id());
    auto& a = animators_[o.id()];
    if (!a) a = std::make_unique<scene3d::ModelAnimator>();
    a->update(o.getComponent<engine::Animator>(), dt);
  }
  for (auto it = animators_.begin(); it != animators_.end();) it = seen.count(it->first) ? std::next(it) : animators_.erase(it);

  seen.clear();
  for (engine::ParticleSystem* ps : world.findComponents<engine::ParticleSystem>()) {
    const engine::GameObject& o = ps->gameObject();
    seen.insert(o.id());
    auto& e = emitters_[o.id()];
    if (!e) e = std::make_unique<scene3d::ParticleEmitter>(particleSeed_++);
    e->update(*ps, o.localToWorldMatrix(), dt);
  }
  for (auto it = emitters_.begin(); it != emitters_.end();) it = seen.count(it->first) ? std::next(it) : emitters_.erase(it);
  passTimes_.end("animation");
}

void FrameRenderer::draw(const engine::World& world, glm::ivec2 size) {
  passTimes_.begin();
  counts_ = {};
  size = glm::max(size, glm::ivec2(1));
  if (!target_.resize(size.x, size.y, samples_)) {
    samples_ = 0;
    target_.resize(size.x, size.y, 0);
  }
  const CameraView camera = cameraViewOf(world, static_cast<float>(size.x) / static_cast<float>(size.y));
  const engine::Material* sky = camera.found ? skyMaterial(world) : nullptr;
  if (sky != nullptr) prepareSky(*sky, camera, size);
  passTimes_.end("skyshade");
  target_.bindForDrawing();
  // Where the board leaves the picture open the sky fills it, so only a frame without a sky needs
  // its colour cleared.
  glClearColor(0.33f, 0.62f, 0.93f, 1.f);
  // The stencil is cleared with the depth it is packed with, so whole values are written rather
  // than depths beside kept stencil bits.
  const GLbitfield depth = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  glClear(sky != nullptr ? depth : GL_COLOR_BUFFER_BIT | depth);
  passTimes_.end("clear");

  if (camera.found) {
    // The sky lies at the far plane, where the depth was cleared to: drawn first it fills the
    // picture, drawn last only what nothing covers (see PassOrder).
    const bool skyFirst = passOrder_ == PassOrder::SkyFirstHandedOver;
    if (sky != nullptr && skyFirst) {
      drawSky(*sky, camera);
      glFlush();
      passTimes_.end("sky");
    }
    drawMeshes(world, camera);
    passTimes_.end("meshes");
    if (sky != nullptr && !skyFirst) {
      drawSky(*sky, camera);
      passTimes_.end("sky");
    }
    drawParticles(camera);
    passTimes_.end("particles");
    drawWorldLabels(world, camera);
    passTimes_.end("labels");
  }
  ui_.draw(world, size);
  text_.endFrame();
  passTimes_.end("ui");
}

void FrameRenderer::present(glm::ivec2 windowDrawableSize) {
  passTimes_.begin();
  target_.presentToWindow(windowDrawableSize.x, windowDrawableSize.y);
  passTimes_.end("present");
}

std::vector<std::uint8_t> FrameRenderer::readPixels(int& width, int& height) const {
  width = target_.width();
  height = target_.height();
  return target_.readPixels();
}

namespace {

void setSkyUniforms(const Program& sky, const engine::Material& material) {
  for (const auto& [name, v] : material.floats()) sky.set(name, v);
  for (const auto& [name, v] : material.vectors()) sky.set(name, v);
  for (const auto& [name, v] : material.textureOffsets()) sky.set(name, v);
}

}  // namespace

bool FrameRenderer::skyShowsStars(const engine::Material& material) {
  if (material.getFloat("starLerp").value_or(0.f) <= 0.f) return false;
  // The brightness depends on the sun and the sky's coefficients alone: neither the star offset
  // nor the time changes it.
  if (probed_ && material.floats() == probedFloats_ && material.vectors() == probedVectors_) return probedStars_;
  constexpr int kWidth = 256, kHeight = 64;  // about 1.4 degrees a pixel
  if (!probeTarget_.resize(kWidth, kHeight, 0)) return true;
  probeTarget_.bindForDrawing();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  skyProbeProgram_.use();
  setSkyUniforms(skyProbeProgram_, material);
  fullScreen_.draw(GL_TRIANGLES);
  const std::vector<std::uint8_t> pixels = probeTarget_.readPixels();
  std::uint8_t darkest = 255;
  for (std::size_t i = 0; i < pixels.size(); i += 4) darkest = std::min(darkest, pixels[i]);
  // The probe holds four times the brightness, rounded: the true value may be half a step less.
  const float brightness = (static_cast<float>(darkest) - 0.5f) / (4.f * 255.f) - kProbeMargin;
  const float t = std::clamp((brightness - kStarsDarkFrom) / (kStarsDarkTo - kStarsDarkFrom), 0.f, 1.f);
  const float darkness = 1.f - t * t * (3.f - 2.f * t);
  probed_ = true;
  probedFloats_ = material.floats();
  probedVectors_ = material.vectors();
  probedStars_ = material.getFloat("starLerp").value_or(0.f) * darkness >= kInvisibleStarLight;
  return probedStars_;
}

const engine::Material* FrameRenderer::skyMaterial(const engine::World& world) const {
  auto* env = world.findComponent<engine::Environment>();
  if (!skyReady_ || env == nullptr) return nullptr;
  auto& library = const_cast<engine::World&>(world).globals<engine::MaterialLibrary>();
  const engine::Material* material = library.find(env->skyMaterial);
  return material == nullptr || material->vectors().empty() ? nullptr : material;
}

namespace {

// Whether every corner of the view (the inverse of its projection and turn) lies well inside the
// picture seen through `picture`.
bool viewInside(const glm::mat4& inverseView, const glm::mat4& picture) {
  for (const glm::vec2 corner : {glm::vec2(-1.f, -1.f), glm::vec2(1.f, -1.f), glm::vec2(1.f, 1.f), glm::vec2(-1.f, 1.f)}) {
    const glm::vec4 d = inverseView * glm::vec4(corner, 1.f, 1.f);
    const glm::vec4 p = picture * glm::vec4(glm::vec3(d), 0.f);
    if (p.w <= 1e-6f || std::abs(p.x) > 0.99f * p.w || std::abs(p.y) > 0.99f * p.w) return false;
  }
  return true;
}

}  // namespace

void FrameRenderer::prepareSky(const engine::Material& material, const CameraView& camera, glm::ivec2 size) {
  skyStars_ = skyShowsStars(material);
  // Directions only: the camera's turn without its place.
  glm::mat4 rotationOnly = camera.view;
  rotationOnly[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
  const glm::mat4 viewProj = camera.projection * rotationOnly;
  skyInvViewProj_ = glm::inverse(viewProj);
  const glm::ivec2 pictureSize = (size + kSkyScale - 1) / kSkyScale;
  // The star offset and the time move only the stars, which are added on screen.
  // Compared in place: a copy of the properties is taken only when the picture is shaded again.
  const bool sameSky = material.floats() == skyPictureKey_.floats && material.vectors() == skyPictureKey_.vectors;
  if (!skyPictureValid_ || !sameSky || skyPicture_.width() != pictureSize.x ||
      skyPicture_.height() != pictureSize.y || !viewInside(skyInvViewProj_, skyPictureViewProj_)) {
    skyPictureValid_ = skyPicture_.resize(pictureSize.x, pictureSize.y);
    if (!skyPictureValid_) return;
    skyPictureViewProj_ = glm::scale(glm::mat4(1.f), glm::vec3(1.f / kSkyPictureMargin, 1.f / kSkyPictureMargin, 1.f)) * viewProj;
    skyPicture_.bindForDrawing();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    skyBaseProgram_.use();
    skyBaseProgram_.set("uInvViewProj", glm::inverse(skyPictureViewProj_));
    setSkyUniforms(skyBaseProgram_, material);
    fullScreen_.draw(GL_TRIANGLES);
    skyPictureKey_ = {material.floats(), material.vectors()};
    counts_.skyShaded = true;
  }
}

void FrameRenderer::drawSky(const engine::Material& material, const CameraView& camera) {
  counts_.sky = true;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);  // the cleared depth, 1, is where nothing was drawn
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const Program& full = skyStars_ ? starrySkyProgram_ : skyProgram_;
  if (skyPictureValid_) {
    composeSky(material, camera, full);
  } else {
    // Without its picture (the driver refused the texture) the sky is shaded here, whole.
    full.use();
    full.set("uInvViewProj", skyInvViewProj_);
    full.set("uTime", time_);
    setSkyUniforms(full, material);
    fullScreen_.draw(GL_TRIANGLES);
  }
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void FrameRenderer::composeSky(const engine::Material& material, const CameraView& camera, const Program& full) {
  const Program& compose = skyStars_ ? starrySkyComposeProgram_ : skyComposeProgram_;
  compose.use();
  compose.set("uInvViewProj", skyInvViewProj_);
  compose.set("uPictureViewProj", skyPictureViewProj_);
  compose.set("uTime", time_);
  compose.set("uSky", 0);
  setSkyUniforms(compose, material);
  skyPicture_.bindTexture(0);
  fullScreen_.draw(GL_TRIANGLES);
  // The sharp disc of the sun, in full: the whole sky's evaluation over the box on screen that
  // holds it (the picture has none).
  const float radius = kSunDiscRadius * material.getFloat("sunS").value_or(0.f);
  if (radius <= 0.f) return;
  const float theta = material.getFloat("theta").value_or(0.f), phi = material.getFloat("phi").value_or(0.f);
  // The sky's frame is z-up, the engine's y-up.
  const glm::vec3 sun(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
  const glm::vec3 side =
      glm::normalize(glm::cross(sun, std::abs(sun.y) < 0.9f ? glm::vec3(0.f, 1.f, 0.f) : glm::vec3(1.f, 0.f, 0.f)));
  const glm::vec3 up = glm::cross(sun, side);
  glm::mat4 rotationOnly = camera.view;
  rotationOnly[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
  const glm::mat4 toClip = camera.projection * rotationOnly;
  // A little more than the disc's radius, so that the box round these points holds all of it.
  const float reach = radius * 1.1f;
  glm::vec2 lo(2.f), hi(-2.f);
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * 6.2831853f / 16.f;
    const glm::vec3 d = std::cos(reach) * sun + std::sin(reach) * (std::cos(a) * side + std::sin(a) * up);
    const glm::vec4 clip = toClip * glm::vec4(d, 0.f);
    // A disc reaching behind the camera lies wholly outside a lens narrower than half a turn.
    if (clip.w <= 1e-4f) return;
    lo = glm::min(lo, glm::vec2(clip) / clip.w);
    hi = glm::max(hi, glm::vec2(clip) / clip.w);
  }
  // Two pixels more each way, clipped to the screen.
  const glm::vec2 pixel = 2.f / glm::vec2(target_.width(), target_.height());
  lo = glm::max(lo - 2.f * pixel, glm::vec2(-1.f));
  hi = glm::min(hi + 2.f * pixel, glm::vec2(1.f));
  if (lo.x >= hi.x || lo.y >= hi.y) return;
  const float box[] = {lo.x, lo.y, hi.x, lo.y, hi.x, hi.y, lo.x, lo.y, hi.x, hi.y, lo.x, hi.y};
  sunBox_.upload(box, 12);
  full.use();
  full.set("uInvViewProj", skyInvViewProj_);
  full.set("uTime", time_);
  setSkyUniforms(full, material);
  sunBox_.draw(GL_TRIANGLES);
  counts_.sunDisc = true;
}

void FrameRenderer::drawMeshes(const engine::World& world, const CameraView& camera) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view mirrors the engine's frame

  // Lights of the scene.
  glm::vec3 ambient(0.4f, 0.4f, 0.45f);
  if (auto* env = world.findComponent<engine::Environment>()) ambient = {env->ambient.r, env->ambient.g, env->ambient.b};
  std::vector<const engine::Light*> directional, point;
  for (engine::Light* l : world.findComponents<engine::Light>()) {
    if (!l->enabled() || l->intensity <= 0.f) continue;
    if (l->kind == engine::LightKind::Directional) {
      if (directional.size() < kMaxDirectional) directional.push_back(l);
    } else if (point.size() < kMaxPoint) {
      point.push_back(l);
    }
  }
  const Program& program = point.empty() ? meshProgram_ : litMeshProgram_;
  program.use();
  program.set("uViewProj", camera.projection * camera.view);
  auto colourOf = [](const engine::Light& l) { return glm::vec3(l.color.r, l.color.g, l.color.b) * l.intensity; };
  for (std::size_t k = 0; k < directional.size(); ++k) {
    const std::string i = std::to_string(k);
    program.set("uDirTowardLight[" + i + "]", -glm::normalize(directional[k]->gameObject().forward()));  // unit
    program.set("uDirColor[" + i + "]", colourOf(*directional[k]));
  }
  for (std::size_t k = 0; k < point.size(); ++k) {
    const std::string i = std::to_string(k);
    program.set("uPointPos[" + i + "]", point[k]->gameObject().position());
    program.set("uPointColor[" + i + "]", colourOf(*point[k]));
    program.set("uPointRange[" + i + "]", std::max(point[k]->range, 0.1f));
  }
  program.set("uDirCount", static_cast<int>(directional.size()));
  program.set("uPointCount", static_cast<int>(point.size()));
  program.set("uAmbient", ambient);
  program.set("uCameraPos", camera.position);

  drawList_.collect(world, camera.view, camera.projection, [this](std::uint64_t id) -> const scene3d::ModelAnimator* {
    auto it = animators_.find(id);
    return it == animators_.end() ? nullptr : it->second.get();
  });
  counts_.culledMeshes = drawList_.culled();
  const std::span<const MeshDraw> draws = drawList_.draws();

  // A rigid model (every part where its object puts it: a tile's slab, face or column) is drawn
  // once for all of its copies in the view, one instance each; the batches follow in the order of
  // their nearest member, and copies near to far within a batch. The animated ones (the figures
  // standing on the board) are put in the world here, part by part, and drawn together, nearest
  // first. From a camera above the board they hide some of it and it cannot hide them: drawn
  // before it, they let the board's pixels under them be rejected before they are shaded; drawn
  // after the board has been handed to a software rasteriser, they are placed while it shades
  // the board (see PassOrder).
  auto rigid = [](const MeshDraw& d) {
    return !d.partToWorld.empty() &&
           std::all_of(d.partToWorld.begin(), d.partToWorld.end(), [&d](const glm::mat4& m) { return m == d.partToWorld.front(); });
  };
  batches_.clear();
  batchOfModel_.clear();
  batchOfDraw_.assign(draws.size(), kNoBatch);
  figureVertices_.clear();
  figureIndices_.clear();
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const MeshDraw& d = draws[i];
    ++counts_.meshes;
    for (const scene3d::ModelPart& part : d.model->parts) counts_.parts += part.mesh.vertices.empty() ? 0 : 1;
    if (!rigid(d)) continue;
    const auto [it, added] = batchOfModel_.try_emplace(d.model, batches_.size());
    if (added) batches_.push_back({d.model, 0, 0});
    ++batches_[it->second].instances;
    batchOfDraw_[i] = it->second;
  }
  // Instance 0 leaves the figures where they were put, in their own colours.
  std::size_t total = 1;
  for (MeshBatch& b : batches_) {
    b.firstInstance = total;
    total += b.instances;
    b.instances = 0;
  }
  instanceData_.resize(total * kInstanceFloats);
  writeInstance(instanceData_.data(), glm::mat4(1.f), engine::Color{1.f, 1.f, 1.f, 1.f});
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (batchOfDraw_[i] == kNoBatch) continue;
    MeshBatch& b = batches_[batchOfDraw_[i]];
    writeInstance(instanceData_.data() + (b.firstInstance + b.instances++) * kInstanceFloats, draws[i].partToWorld.front(),
                  draws[i].renderer->color);
  }
  if (!instances_.valid()) instances_.create(kInstanceLayout, true);
  instances_.upload(instanceData_.data(), instanceData_.size());

  const FigureView figureView{camera.position, camera.projection * camera.view,
                              glm::vec2(static_cast<float>(target_.width()), static_cast<float>(target_.height())),
                              samples_ == 0};
  auto placeFigures = [&] {
    for (std::size_t i = 0; i < draws.size(); ++i)
      if (batchOfDraw_[i] == kNoBatch) addFigure(draws[i], figureView);
  };
  if (passOrder_ == PassOrder::SkyFirstHandedOver) {
    drawBatches();
    glFlush();
    placeFigures();
    drawFigures();
  } else {
    placeFigures();
    drawFigures();
    drawBatches();
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void FrameRenderer::drawFigures() {
  if (figureIndices_.empty()) return;
  if (!figures_.valid()) figures_.create(kMeshLayout, true);
  figures_.upload(figureVertices_.data(), figureVertices_.size(), figureIndices_.data(), figureIndices_.size());
  figures_.drawIndexedInstanced(GL_TRIANGLES, 0, figureIndices_.size(), instances_, kInstanceLayout, 0, 1);
  ++counts_.meshDrawCalls;
}

void FrameRenderer::drawBatches() {
  for (const MeshBatch& b : batches_) {
    const GpuModel* gm = gpuModel(*b.model);
    gm->vao.drawIndexedInstanced(GL_TRIANGLES, 0, gm->indices.size(), instances_, kInstanceLayout, b.firstInstance, b.instances);
    ++counts_.meshDrawCalls;
  }
}

void FrameRenderer::drawParticles(const CameraView& camera) {
  scratch_.clear();
  const ViewFrustum frustum(camera.projection * camera.view);
  for (const auto& entry : emitters_) {
    const scene3d::ParticleEmitter* emitter = entry.second.get();
    for (const scene3d::Particle& p : emitter->particles()) {
      // A spark's quad reaches `size` from its centre along both axes of the screen.
      if (!frustum.intersects(p.position, p.size * 1.5f)) {
        ++counts_.culledParticles;
        continue;
      }
      static constexpr float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners)
        scratch_.insert(scratch_.end(), {p.position.x, p.position.y, p.position.z, c[0], c[1], p.color.r, p.color.g,
                                         p.color.b, p.color.a, p.size});
      ++counts_.particles;
    }
  }
  if (scratch_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);  // sparks add light
  billboardProgram_.use();
  billboardProgram_.set("uView", camera.view);
  billboardProgram_.set("uProj", camera.projection);
  billboardProgram_.set("uMode", 0);
  billboards_.upload(scratch_.data(), scratch_.size());
  billboards_.draw(GL_TRIANGLES);
  glDepthMask(GL_TRUE);
}

void FrameRenderer::drawWorldLabels(const engine::World& world, const CameraView& camera) {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  billboardProgram_.use();
  billboardProgram_.set("uView", camera.view);
  billboardProgram_.set("uProj", camera.projection);
  billboardProgram_.set("uMode", 1);
  billboardProgram_.set("uTex", 0);
  const ViewFrustum frustum(camera.projection * camera.view);
  // Every label is one quad, its rim and its text drawn by the shader, in one buffer uploaded
  // once, with its text from one atlas: the labels are one draw, in the order they were found (a
  // text the atlas cannot take is drawn from a texture of its own, between the ones before and
  // after it).
  struct LabelDraw {
    const Texture* texture;
    std::size_t first, count;
  };
  std::vector<LabelDraw> draws;
  scratch_.clear();
  labelAtlas_.newFrame();
  constexpr std::size_t kFloatsPerVertex = 16;
  for (engine::ui::Label* label : world.findComponents<engine::ui::Label>()) {
    if (!label->enabled() || label->text.empty()) continue;
    const engine::GameObject& o = label->gameObject();
    if (onCanvas(o)) continue;
    const engine::Color c = label->color;
    if (c.a <= 0.01f) continue;
    glm::ivec2 imageSize{0};
    glm::vec4 uv{0.f, 0.f, 1.f, 1.f};  // left, top, right, bottom
    const Texture* texture = nullptr;
    if (const TextAtlas::Entry* e = labelAtlas_.get(text_, label->text, kWorldLabelPixels, 0, TextHAlign::Center)) {
      imageSize = e->size;
      uv = e->uv;
      texture = &labelAtlas_.texture();
    } else if (const TextImage* image = text_.get(label->text, kWorldLabelPixels, 0, TextHAlign::Center)) {
      imageSize = image->size;
      texture = &image->texture;
    } else {
      continue;
    }
    // The label's plane is its object's xy plane; one line is fontSize units tall.
    const float h = label->fontSize;
    const float w = h * static_cast<float>(imageSize.x) / static_cast<float>(std::max(imageSize.y, 1));
    const glm::mat4 m = o.localToWorldMatrix();
    auto corner = [&m](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.f, 1.f)); };
    // The dark rim reaches rimOffset beyond the text on every side.
    const float rimOffset = h * 0.045f;
    const float x = w * 0.5f + rimOffset, y = h * 0.5f + rimOffset;
    {
      const WorldBox box = WorldBox::around(glm::vec3(-x, -y, 0.f), glm::vec3(x, y, 0.f), m);
      if (!frustum.intersects(WorldBox{box.min - glm::vec3(0.02f), box.max + glm::vec3(0.02f)})) {
        ++counts_.culledLabels;
        continue;
      }
    }
    // The texture's coordinates run on past the text's place over the rim's reach; v runs down.
    const glm::vec2 perUnit((uv.z - uv.x) / w, (uv.w - uv.y) / h);
    const glm::vec2 reach = perUnit * rimOffset;
    const float u0 = uv.x - reach.x, u1 = uv.z + reach.x, vTop = uv.y - reach.y, vBottom = uv.w + reach.y;
    const glm::vec3 p[4] = {corner(-x, -y), corner(x, -y), corner(x, y), corner(-x, y)};
    const float at[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    // Lifted a little toward the camera, clear of the face under it.
    const glm::vec3 lift = glm::normalize(camera.position - glm::vec3(m[3])) * 0.01f;
    const std::size_t first = scratch_.size() / kFloatsPerVertex;
    for (int k : {0, 1, 2, 0, 2, 3})
      scratch_.insert(scratch_.end(), {p[k].x + lift.x, p[k].y + lift.y, p[k].z + lift.z, at[k][0], at[k][1], c.r, c.g, c.b,
                                       c.a, 0.f, uv.x, uv.y, uv.z, uv.w, reach.x, reach.y});
    const std::size_t count = scratch_.size() / kFloatsPerVertex - first;
    if (!draws.empty() && draws.back().texture == texture)
      draws.back().count += count;
    else
      draws.push_back({texture, first, count});
    ++counts_.labels;
  }
  if (!draws.empty()) {
    labels_.upload(scratch_.data(), scratch_.size());
    for (const LabelDraw& d : draws) {
      d.texture->bind(0);
      labels_.draw(GL_TRIANGLES, d.first, d.count);
      ++counts_.labelDrawCalls;
    }
  }
  glDepthMask(GL_TRUE);
}

}  // namespace app::render
