#pragma once

// Draws a frame of the world: the sky, the board and its actors with their lights, the particle
// effects, the labels that float over the board, then the user interface on top. The picture is
// drawn into an off-screen target and copied to the window, so a screenshot is exactly the frame.
// (engine::Renderer is the component that gives an object its mesh; this draws all of them.)

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/DrawList.h"
#include "app/render/Gl.h"
#include "app/render/Text.h"
#include "app/render/UiRenderer.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

namespace engine {
class World;
class Resources;
class Material;
}  // namespace engine

namespace app::scene3d {
class ModelAnimator;
class ParticleEmitter;
struct Model;
struct Mesh;
}  // namespace app::scene3d

namespace app::render {

struct CameraView {
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
  glm::vec3 position{0.f};
  bool found = false;
};

// The view of the object tagged "MainCamera": the engine's left-handed frame (+z forward) is
// mirrored into OpenGL's (looking down -z) by the view matrix, so geometry keeps its handedness
// on screen and front faces turn clockwise.
CameraView cameraViewOf(const engine::World& world, float aspect);

class FrameRenderer {
 public:
  static constexpr float kFieldOfViewDegrees = engine::Lens::kVerticalDegrees;          // vertical, on a wide screen
  static constexpr float kMinHorizontalDegrees = engine::Lens::kMinHorizontalDegrees;  // kept on a tall one

  // The mesh shader adds point lights only when built with this: a software rasteriser runs a
  // loop's body at least once per block of pixels even for no lights, and most frames have none.
  static constexpr const char* kPointLightsDefine = "#define POINT_LIGHTS\n";
  // The sky shader draws its star layer only when built with the first; with the second it
  // pictures how bright the sky is over every direction above the horizon, before the stars.
  static constexpr const char* kStarsDefine = "#define STARS\n";
  static constexpr const char* kLitProbeDefine = "#define LIT_PROBE\n";
  // The sky is shaded into a picture of 1 / kSkyScale of the frame's width and height (with the
  // first), which is then stretched over the frame where nothing covers it (with the second).
  static constexpr const char* kSkyBaseDefine = "#define SKY_BASE\n";
  static constexpr const char* kSkyComposeDefine = "#define SKY_COMPOSE\n";
  static constexpr int kSkyScale = 2;
  // The angular radius of a sun disc of size 1, as sky.frag draws it.
  static constexpr float kSunDiscRadius = 0.03f;
  // The star layer adds at most starLerp x (1 - smoothstep(0.02, 0.2, brightness)) to a pixel
  // (sky.frag). A sky whose darkest probed brightness (less a margin for the directions between
  // the probe's pixels) keeps that below a tenth of one of the picture's 255 steps is drawn
  // without it.
  static constexpr float kStarsDarkFrom = 0.02f, kStarsDarkTo = 0.2f;
  static constexpr float kProbeMargin = 0.004f;
  static constexpr float kInvisibleStarLight = 0.1f / 255.f;

  FrameRenderer(TextRenderer& text, SpriteSource sprites);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Builds the shaders from assets/shaders; false with the reason (a shader's log) in `error`.
  bool init(const engine::Resources& resources, std::string& error);

  // Advances what the picture animates on its own (walk cycles, particles) by `dt` seconds.
  void update(const engine::World& world, float dt);
  // Draws the world into the off-screen target of that size.
  void draw(const engine::World& world, glm::ivec2 size);
  void present(glm::ivec2 windowDrawableSize);
  std::vector<std::uint8_t> readPixels(int& width, int& height) const;

  // What the last frame drew, for tests and the frame statistics.
  struct FrameCounts {
    int meshes = 0, parts = 0, labels = 0, particles = 0;
    int figures = 0;  // of the meshes, those posed part by part and placed in the world here
    int culledMeshes = 0, culledLabels = 0, culledParticles = 0;  // shown, but wholly outside the view
    int meshDrawCalls = 0;
    bool sky = false;
    bool skyShaded = false;  // the sky's smaller picture was shaded again (else the last one was kept)
    bool sunDisc = false;    // the sun's disc was drawn over the sky
    int labelDrawCalls = 0;
  };
  const FrameCounts& lastFrame() const { return counts_; }
  // Mesa's software rasteriser (no graphics card): drawn without multisampling.
  bool softwareRenderer() const { return softwareRenderer_; }
  int samples() const { return samples_; }

  // The order of a frame's passes; the picture is the same in both, as the depth test decides
  // what shows. A graphics card draws the figures, then the board, then the sky where they left
  // the picture open, so that nothing covered is shaded. A software rasteriser shades nothing
  // until it is handed what was drawn, and then on threads of its own while the caller goes on:
  // it is handed the sky first and the board next, each as soon as it is drawn, and shades them
  // while the figures are being placed on this thread, in time it would otherwise spend waiting
  // for them. init() picks the order for the driver it finds.
  enum class PassOrder { SkyLast, SkyFirstHandedOver };
  void setPassOrder(PassOrder order) { passOrder_ = order; }
  PassOrder passOrder() const { return passOrder_; }

 private:
  // A model's parts in one buffer, and the same vertices and indices kept here to place its
  // parts when it is posed; part p's vertices are those from partFirstVertex[p] to
  // partFirstVertex[p + 1], and its triangles' corners those from partFirstIndex[p] to
  // partFirstIndex[p + 1].
  struct GpuModel {
    VertexArray vao;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::size_t> partFirstVertex;
    std::vector<std::size_t> partFirstIndex;
  };
  const GpuModel* gpuModel(const scene3d::Model& model);
  // Adds an animated model's parts, placed in the world and coloured, to this frame's figures,
  // without the triangles that face away from the camera or, in a single-sampled frame of that
  // many pixels, reach no pixel's centre.
  struct FigureView {
    glm::vec3 eye;
    glm::mat4 viewProj;
    glm::vec2 pixels;
    bool singleSampled;
  };
  void addFigure(const MeshDraw& d, const FigureView& view);
  // The figures gathered by addFigure, in one draw; the rigid models' batches.
  void drawFigures();
  void drawBatches();
  // The material of the scene's sky, when there is one to draw.
  const engine::Material* skyMaterial(const engine::World& world) const;
  // Shades the sky's smaller picture again when the sky's properties or the frame's size changed
  // or the view left it, and its full-size copy for a camera kept still; before the frame's target
  // is bound, so that the frame's drawing is not split.
  void prepareSky(const engine::Material& material, const CameraView& camera, glm::ivec2 size);
  void drawSky(const engine::Material& material, const CameraView& camera);
  // The smaller picture put over the bound target through the view it was shaded from, and the
  // sun's disc over it.
  void composeSky(const engine::Material& material, const CameraView& camera, const Program& full);
  void drawMeshes(const engine::World& world, const CameraView& camera);
  void drawWorldLabels(const engine::World& world, const CameraView& camera);
  void drawParticles(const CameraView& camera);

  TextRenderer& text_;
  UiRenderer ui_;
  RenderTarget target_;
  // The board's shader without and with point lights, the sky's without and with stars, and the
  // sky's brightness probe (kPointLightsDefine, kStarsDefine, kLitProbeDefine).
  Program meshProgram_, litMeshProgram_, skyProgram_, starrySkyProgram_, skyProbeProgram_, billboardProgram_;
  // The sky's smaller picture, and the programs that shade it and put it on screen without and
  // with stars (kSkyBaseDefine, kSkyComposeDefine).
  Program skyBaseProgram_, skyComposeProgram_, starrySkyComposeProgram_;
  TextureTarget skyPicture_;
  // What the picture was shaded from: the sky's properties, and the camera's turn and lens
  // widened by kSkyPictureMargin, so that a camera turning a little still finds its whole view in
  // it (put on screen through this view, which turns the frame's directions into the picture's
  // places).
  struct SkyPictureKey {
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, engine::Vec4, std::less<>> vectors;
  };
  static constexpr float kSkyPictureMargin = 1.15f;
  SkyPictureKey skyPictureKey_;
  glm::mat4 skyPictureViewProj_{1.f};
  bool skyPictureValid_ = false, skyStars_ = false;
  glm::mat4 skyInvViewProj_{1.f};
  VertexArray sunBox_;
  // Whether the sky with these properties is dark enough anywhere to show a star, from its probe
  // (drawn again only when the properties that set the brightness change).
  bool skyShowsStars(const engine::Material& material);
  RenderTarget probeTarget_;
  std::map<std::string, float, std::less<>> probedFloats_;
  std::map<std::string, engine::Vec4, std::less<>> probedVectors_;
  bool probed_ = false, probedStars_ = true;
  bool skyReady_ = false;
  VertexArray fullScreen_, billboards_, labels_;
  std::unordered_map<const scene3d::Model*, std::unique_ptr<GpuModel>> models_;
  MeshDrawList drawList_;
  // This frame's instanced draws, one for the copies of each rigid model in the view.
  struct MeshBatch {
    const scene3d::Model* model = nullptr;
    std::size_t firstInstance = 0, instances = 0;
  };
  std::vector<MeshBatch> batches_;
  // This frame's animated models, their vertices in the world (the model's layout), drawn at once.
  std::vector<float> figureVertices_;
  std::vector<std::uint32_t> figureIndices_;
  VertexArray figures_;
  // One figure's vertices placed in the world, and where those kept went among the frame's figures.
  std::vector<glm::vec3> inWorld_;
  std::vector<glm::vec3> onScreen_;  // their places on screen, in pixels
  std::vector<std::uint32_t> renumbered_;
  std::unordered_map<const scene3d::Model*, std::size_t> batchOfModel_;
  std::vector<std::size_t> batchOfDraw_;
  std::vector<float> instanceData_;
  VertexArray instances_;
  // The floating labels' texts, drawn together from one texture.
  TextAtlas labelAtlas_{1024};
  std::unordered_map<std::uint64_t, std::unique_ptr<scene3d::ModelAnimator>> animators_;
  std::unordered_map<std::uint64_t, std::unique_ptr<scene3d::ParticleEmitter>> emitters_;
  std::uint64_t particleSeed_ = 1;
  bool softwareRenderer_ = false;
  int samples_ = 4;
  PassOrder passOrder_ = PassOrder::SkyLast;
  std::vector<float> scratch_;
  FrameCounts counts_;
  float time_ = 0.f;

  // With PASSO_PASS_TIMES set, each pass of the frame is waited for (glFinish) and timed, and the
  // medians go to the terminal when the renderer ends: where a frame's time goes, not how fast it
  // is (the waits cost time of their own).
  class PassTimes {
   public:
    PassTimes();
    ~PassTimes();
    PassTimes(const PassTimes&) = delete;
    PassTimes& operator=(const PassTimes&) = delete;
    void begin();
    void end(const char* pass);

   private:
    bool on_ = false;
    double started_ = 0.0;
    std::vector<std::pair<const char*, std::vector<double>>> passes_;
  };
  PassTimes passTimes_;
};

}  // namespace app::render
