#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The name of a mesh a renderer draws, kept once per process however many renderers draw it: a
// board has millions of renderers and a handful of mesh names. It reads as the text it is.
class MeshName {
 public:
  MeshName() = default;
  MeshName(std::string_view name);  // NOLINT: implicit on purpose, a name stands for its text
  MeshName(const char* name) : MeshName(std::string_view(name)) {}          // NOLINT: as above
  MeshName(const std::string& name) : MeshName(std::string_view(name)) {}   // NOLINT: as above

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT: as above
  operator std::string_view() const { return *text_; }    // NOLINT: as above
  const char* c_str() const { return text_->c_str(); }
  bool empty() const { return text_->empty(); }

  friend bool operator==(const MeshName& a, const MeshName& b) { return a.text_ == b.text_; }
  friend bool operator==(const MeshName& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const MeshName& a, const char* b) { return *a.text_ == b; }
  friend bool operator==(const MeshName& a, const std::string& b) { return *a.text_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const MeshName& n) { return out << *n.text_; }

 private:
  static const std::string kEmpty;
  const std::string* text_ = &kEmpty;
};

// What a front end draws for an object: a named mesh in a colour. The game paints tiles by
// changing the colour; the front end decides what the mesh looks like.
//
// A renderer may carry a second model drawn where its own is, with a mesh and colour of its own
// (a tile's face over its slab): an object more for it would cost a board of a million tiles a
// million objects. The overlay is a renderer that belongs to this one: its object is this one's,
// it is drawn while it and this one are shown and enabled, and it is not a component of the
// object (getComponent and World::findComponents do not list it).
class Renderer : public Component {
 public:
  explicit Renderer(MeshName meshName = {}, Color tint = Color::white()) : color(tint), mesh(meshName) {}
  ~Renderer() override;

  // The small fields first, in the room the component leaves after its own: 64 bytes in all.
  bool visible = true;
  Color color;
  MeshName mesh;

  // The overlay, made with this mesh and colour the first time; later calls return it as it is.
  Renderer& addOverlay(MeshName meshName, Color tint = Color::white());
  Renderer* overlay() const { return overlay_.get(); }

 private:
  std::unique_ptr<Renderer> overlay_;
};

enum class LightKind { Directional, Point, Spot };

// A light; directional lights shine along their object's forward direction.
class Light : public Component {
 public:
  LightKind kind = LightKind::Directional;
  Color color = Color::white();
  float intensity = 1.f;
  float range = 10.f;
};

// A particle effect as a front end plays it: emission switched on and off by the game, with the
// few settings the game changes (a constant velocity over the particles' lifetime, their start
// rotation). Playing lasts `duration` seconds of scaled time unless it loops.
class ParticleSystem : public Component {
 public:
  std::string effect;        // which effect the front end draws
  float duration = 1.f;
  bool loop = false;
  bool playOnAwake = false;
  Vec3 velocityOverLifetime{0.f};
  bool velocitySet = false;
  float startRotation = 0.f;  // radians
  bool startRotationSet = false;

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return plays_; }
  float playingFor() const { return elapsed_; }

  void setVelocityOverLifetime(const Vec3& v) {
    velocityOverLifetime = v;
    velocitySet = true;
  }
  void setStartRotation(float radians) {
    startRotation = radians;
    startRotationSet = true;
  }

 protected:
  void awake() override;
  void update() override;

 private:
  bool playing_ = false;
  int plays_ = 0;
  float elapsed_ = 0.f;
};

// The lens a front end frames the main camera with: `kVerticalDegrees` on a wide screen, widened
// on a tall one until `kMinHorizontalDegrees` fit across. So a scene that must show something
// whole (the board from above) can count on that angle across and up any screen.
struct Lens {
  static constexpr float kVerticalDegrees = 60.f;
  static constexpr float kMinHorizontalDegrees = 50.f;
};

// Per-scene settings of the picture: the sky material and the ambient light.
class Environment : public Component {
 public:
  std::string skyMaterial = "day";
  Color ambient{0.4f, 0.4f, 0.45f, 1.f};
};

}  // namespace engine
