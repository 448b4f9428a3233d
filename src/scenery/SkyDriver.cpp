/*
 * Turns the object's rotation and the sky settings into shader values on a skybox material. The
 * steps depend on each other in order: UpdateCoordinate() finds the direction of the light,
 * Compute() derives the sun angles and refreshes the coefficient table, SaveToMaterial() writes
 * the result. Setters store their value, then rerun some of these steps or write a single
 * property.
 */
#include "scenery/SkyDriver.h"

#include "engine/GameObject.h"

namespace scenery {

using engine::Vec3;
using engine::Vec4;

namespace {

Vec4 withZero(const Vec3& v) { return {v, 0.f}; }

}  // namespace

void SkyDriver::start() { setUp(); }

void SkyDriver::update() {
  if (!m_skybox) return;
  // An unchanged rotation leaves the sun where it was, so the whole computation is skipped.
  if (gameObject().rotation() == lastRot) return;
  UpdateCoordinate();
  Compute();
  SaveToMaterial(true);
}

void SkyDriver::setUp() {
  UpdateCoordinate();
  Compute();
  SaveToMaterial(false);
}

SkyData& SkyDriver::table() {
  // Made once and then kept, so entries that a customization mode spares hold their earlier
  // values.
  if (!datas) datas = SkyDriverHelper::defaultDatas();
  return *datas;
}

void SkyDriver::UpdateCoordinate() {
  lastRot = gameObject().rotation();
  // The object shines along its forward axis; the sun is where the light comes from. Turning the up
  // axis by -90 degrees about x gives the backward axis, which R then turns with the object.
  const Vec3 d = lastRot * (engine::fromEulerDegrees({-90.f, 0.f, 0.f}) * engine::kUp);
  // Swaps y and z to put the height in the third component: light from straight above, d = (0, 1,
  // 0), gives (0, 0, 1).
  direction = {d.x, d.z, d.y};
}

void SkyDriver::Compute() {
  const SunCoordinate sun = SkyDriverHelper::GetSunCoordinate(direction);
  theta = sun.theta;
  phi = sun.phi;
  SkyData& d = table();

  // The mode is a sum of flags, peeled off one at a time. With kKeepPerez + kKeepZenithMultiplier
  // both subtractions run and leave 0, so the coefficients and the multiplier are kept while the
  // channels are recalculated; a remainder above 0 keeps the channels too.
  int m = m_customizationMode;
  if (m < kKeepPerez) {
    SkyDriverHelper::CalculateTurbidity(m_turbidity, d);
  } else {
    m -= kKeepPerez;
  }
  if (m < kKeepZenithMultiplier) {
    d[kZenithMultiplier] = Vec3(1.f);
    // Through the property: an override that was on is switched off, which recomputes and saves.
    overrideZenith(false);
  } else {
    m -= kKeepZenithMultiplier;
  }
  if (!m_overrideZenith) SkyDriverHelper::CalculateZenith(m_turbidity, theta, m_zenithClamp, d);
  if (m <= 0) SkyDriverHelper::CalculateChannels(d);
}

void SkyDriver::SaveToMaterial(bool quick) {
  if (!m_skybox) return;
  const SkyData& d = table();
  // Under an override the multiplier is itself the zenith colour, not a factor on the computed
  // one.
  const Vec3 zenith = m_overrideZenith ? d[kZenithMultiplier] : d[kZenith] * d[kZenithMultiplier];
  m_skybox->setVector("zenith", withZero(zenith));
  m_skybox->setFloat("phi", phi);
  m_skybox->setFloat("theta", theta);
  m_skybox->setFloat("sunS", SkyDriverHelper::sunDiscSize(m_sunSize, theta, m_sunLerp));
  if (quick) return;

  m_skybox->setVector("propA", withZero(d[kPerezA]));
  m_skybox->setVector("propB", withZero(d[kPerezB]));
  m_skybox->setVector("propC", withZero(d[kPerezC]));
  m_skybox->setVector("propD", withZero(d[kPerezD]));
  m_skybox->setVector("propE", withZero(d[kPerezE]));
  m_skybox->setVector("difR", withZero(d[kToRed]));
  m_skybox->setVector("difG", withZero(d[kToGreen]));
  m_skybox->setVector("difB", withZero(d[kToBlue]));
  saveTint();
  m_skybox->setFloat("starLerp", m_starLerp);
  m_skybox->setTextureOffset("star", m_starOffset);
  saveNightColour();
}

void SkyDriver::saveTint() {
  // The exposure scales all four components, alpha included.
  if (m_skybox) m_skybox->setVector("tint", m_tint.toVec4() * m_exposure);
}

void SkyDriver::saveNightColour() {
  // The fourth component carries the strength, so the night colour's own alpha is not used.
  if (m_skybox) m_skybox->setVector("mcol", {m_nightColor.r, m_nightColor.g, m_nightColor.b, m_nightStrength});
}

// ---- properties ---------------------------------------------------------------------------------

void SkyDriver::skybox(engine::Material* value) {
  // A null skybox is accepted: the values are still computed, but saving returns early.
  if (SetStruct(m_skybox, value)) setUp();
}

void SkyDriver::customizationMode(int value) {
  if (SetStruct(m_customizationMode, value)) Compute();
  SaveToMaterial(false);
}

void SkyDriver::turbidity(float value) {
  if (!SetStruct(m_turbidity, value)) return;
  Compute();
  SaveToMaterial(false);
}

void SkyDriver::sunSize(float value) {
  if (!SetStruct(m_sunSize, value)) return;
  Compute();
  SaveToMaterial(false);
}

void SkyDriver::sunLerp(float value) {
  if (SetStruct(m_sunLerp, value)) Compute();
  SaveToMaterial(true);
}

void SkyDriver::overrideZenith(bool value) {
  // The flag is stored before Compute() runs. Compute() may call this setter again with false, and
  // the nested call then finds no change and returns, which ends the recursion.
  if (!SetStruct(m_overrideZenith, value)) return;
  Compute();
  SaveToMaterial(true);
}

void SkyDriver::zenithClamp(float value) {
  if (!SetStruct(m_zenithClamp, value)) return;
  Compute();
  // The clamp acts on the zenith alone, which a quick save includes.
  SaveToMaterial(true);
}

void SkyDriver::exposure(float value) {
  if (SetStruct(m_exposure, value)) saveTint();
}

void SkyDriver::tint(engine::Color value) {
  if (SetStruct(m_tint, value)) saveTint();
}

void SkyDriver::nightStrength(float value) {
  if (SetStruct(m_nightStrength, value)) saveNightColour();
}

void SkyDriver::nightColor(engine::Color value) {
  if (SetStruct(m_nightColor, value)) saveNightColour();
}

void SkyDriver::starOffset(engine::Vec2 value) {
  // The value is stored even without a skybox, and the full save writes it once one is assigned.
  if (SetStruct(m_starOffset, value) && m_skybox) m_skybox->setTextureOffset("star", m_starOffset);
}

void SkyDriver::starLerp(float value) {
  if (SetStruct(m_starLerp, value) && m_skybox) m_skybox->setFloat("starLerp", m_starLerp);
}

}  // namespace scenery
