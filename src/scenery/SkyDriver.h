#pragma once

#include <concepts>
#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "scenery/SkyDriverHelper.h"

namespace scenery {

// The value types a sky setting can have; SetStruct has one instance for each.
template <class T>
concept SkySetting = std::same_as<T, bool> || std::same_as<T, int> || std::same_as<T, engine::Material*> ||
                     std::same_as<T, float> || std::same_as<T, engine::Color> || std::same_as<T, engine::Vec2>;

// The daylight sky of the scene, driven by the sun object it sits on. From the object's rotation it
// finds the sun, computes the Preetham model's per-sun quantities (Perez coefficients, zenith value,
// colour matrix) into `datas` and writes them with the artistic settings into the sky material,
// whose shader (assets/shaders/sky.frag) evaluates the sky per direction.
//
// Costs: a frame in which the sun has not turned costs one rotation comparison. A turn of the sun
// recomputes and writes only "zenith", "phi", "theta" and "sunS" (the quick save); the coefficients,
// the matrix, the tint, the stars and the night colour are written at set-up and when their settings
// change.
//
// The m_ fields are the settings as the scene gives them before the scene starts. At run time
// change them through the properties of the same name without the prefix (skybox(), turbidity(),
// ...), so the material follows; a property given the value it already has changes nothing.
class SkyDriver : public engine::Component {
 public:
  // The quarter turn, rounded to 1.57079 as the sky has always used it (not 1.5707964); the sun is
  // below the horizon past it. Named with a k because M_PI_2 is a macro of the C library.
  static constexpr float kM_PI_2 = 1.57079f;

  // Flags of m_customizationMode: parts of `datas` that Compute leaves as set by hand.
  static constexpr int kKeepPerez = 4;              // entries 0 to 4
  static constexpr int kKeepZenithMultiplier = 2;   // entry 6, and the zenith override is allowed
  static constexpr int kKeepColourMatrix = 1;       // entries 7 to 9

  engine::Material* m_skybox = nullptr;   // the sky material written to
  int m_customizationMode = 0;
  float m_turbidity = 2.5f;               // the atmosphere's haze: 2 very clear, 10 hazy
  float m_sunSize = 1.f;
  float m_exposure = 1.f;                 // brightness factor on the tint
  engine::Color m_tint = engine::Color::white();
  float m_nightStrength = 0.4f;           // weight of the night colour
  engine::Color m_nightColor{0.f, 0.f, 0.05f, 0.05f};  // blue x 0.05
  engine::Vec2 m_starOffset{0.f};
  float m_starLerp = 0.2f;                // blend of the star layer
  float m_sunLerp = 0.2f;                 // how far below the horizon (in quarter turns) the sun disc fades out
  bool m_overrideZenith = false;          // entry 6 is the zenith itself
  float m_zenithClamp = SkyDriverHelper::kDefaultZenithClamp;  // radians

  // The sky data; the scene may give the driver its own table. Without one the driver takes the
  // process's shared default table (SkyDriverHelper::defaultDatas()) itself and computes into it.
  std::shared_ptr<SkyData> datas;

  engine::Quat lastRot = engine::identityRotation();  // the object's rotation at the last computation
  engine::Vec3 direction{0.f, 0.f, 1.f};               // towards the sun, in the sky's z-up frame
  float phi = 0.f;                                     // sun azimuth, radians
  float theta = 0.f;                                   // sun zenith angle, radians

  // Properties.
  engine::Material* skybox() const { return m_skybox; }
  void skybox(engine::Material* value);
  int customizationMode() const { return m_customizationMode; }
  void customizationMode(int value);
  float turbidity() const { return m_turbidity; }
  void turbidity(float value);
  float sunSize() const { return m_sunSize; }
  void sunSize(float value);
  float exposure() const { return m_exposure; }
  void exposure(float value);
  engine::Color tint() const { return m_tint; }
  void tint(engine::Color value);
  float nightStrength() const { return m_nightStrength; }
  void nightStrength(float value);
  engine::Color nightColor() const { return m_nightColor; }
  void nightColor(engine::Color value);
  engine::Vec2 starOffset() const { return m_starOffset; }
  void starOffset(engine::Vec2 value);
  float starLerp() const { return m_starLerp; }
  void starLerp(float value);
  float sunLerp() const { return m_sunLerp; }
  void sunLerp(float value);
  bool overrideZenith() const { return m_overrideZenith; }
  void overrideZenith(bool value);
  float zenithClamp() const { return m_zenithClamp; }
  void zenithClamp(float value);

  // The sun's direction from the object's rotation; remembers that rotation in lastRot.
  void UpdateCoordinate();
  // Fills `datas` from the sun and the settings, leaving what m_customizationMode keeps.
  void Compute();
  // Writes the material: "zenith", "phi", "theta" and "sunS", and when not quick everything else.
  void SaveToMaterial(bool quick);

 protected:
  void start() override;
  void update() override;

 private:
  // Stores value in field unless they are equal; true when it changed.
  template <SkySetting T>
  static bool SetStruct(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
  }

  // The whole set-up: coordinate, compute, full save.
  void setUp();
  SkyData& table();
  void saveTint();
  void saveNightColour();
};

}  // namespace scenery
