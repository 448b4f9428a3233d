// The sky driver on its sun object: where it finds the sun, what it computes into its data, and what
// it writes into the sky material, when.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/World.h"
#include "scenery/SkyDriver.h"
#include "scenery/SkyDriverHelper.h"

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using scenery::SkyData;
using scenery::SkyDriver;
using scenery::SkyDriverHelper;

namespace {

using Names = std::vector<std::string>;

// What a turn of the sun writes, in the order of writing. The tests compare whole logs with ==, so
// the order counts.
const Names kQuick{"zenith", "phi", "theta", "sunS"};
// The set-up's writes, which begin with the four quick ones. The property table compares this
// order exactly too; only the set-up test sorts both lists first.
const Names kFull{"zenith", "phi",  "theta", "sunS", "propA", "propB", "propC",    "propD",
                  "propE",  "difR", "difG",  "difB", "tint",  "starLerp", "star", "mcol"};

// Compares each component on its own against the tolerance, not the length of the difference.
testing::AssertionResult near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  const Vec3 diff = glm::abs(actual - expected);
  if (diff.x <= tolerance && diff.y <= tolerance && diff.z <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// A table unlike anything the driver computes, as a scene would set by hand.
SkyData handSet() {
  // Entry 0 is {-0.03, -0.02, 0.01} and entry 9 ten times that, so no two entries are alike and a
  // mixed-up index shows.
  SkyData d{};
  for (std::size_t i = 0; i < d.size(); ++i) {
    const float k = static_cast<float>(i + 1);
    d[i] = {-0.03f * k, -0.02f * k, 0.01f * k};
  }
  // Entry 6 multiplies the zenith. Factors other than 1, and different per channel, make it
  // visible whether they were kept or reset.
  d[6] = {2.f, 3.f, 4.f};
  return d;
}

// A world with one sun object carrying the sky driver and a material to write into.
struct Sky {
  // Members are initialised in the order they are declared, so the world has to come before the
  // sun object made in it, and the sun before its driver.
  engine::World world;
  engine::Material material{"day", "sky"};
  engine::Material other{"other", "sky"};
  engine::GameObject& sun = world.createObject("Sun");
  SkyDriver& driver = sun.addComponent<SkyDriver>();

  explicit Sky(Vec3 euler = {50.f, -30.f, 0.f}) {
    sun.setRotation(engine::fromEulerDegrees(euler));
    // A table of its own keeps each test's results out of the shared default one, which would
    // carry them into later tests.
    driver.datas = std::make_shared<SkyData>(SkyDriverHelper::makeDefaultDatas());
    // Sets the field and not the skybox() property, which runs the whole set-up at once. This way
    // a test can still change other fields before the first step does it.
    driver.m_skybox = &material;
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(1.f / 30.f);
  }
  // Starts the driver and forgets the set-up's writes.
  void started() {
    step();
    // Empties the log only. The values written so far stay readable, and some tests compare
    // against them.
    material.clearWriteLog();
  }
  const Names& writes() const { return material.writeLog(); }
  Vec3 vec(const char* n) const { return Vec3(material.getVector(n).value()); }
};

// --- the sun -------------------------------------------------------------------------------------

TEST(SkyDriverSun, TheSunIsWhereTheLightComesFrom) {
  // theta is the angle from the zenith, so it is 90 degrees minus the light's pitch: 50 gives 40
  // degrees or 0.698, and -40 gives 130 degrees or 2.269.
  const struct {
    Vec3 euler;
    float theta;
  } cases[] = {
      {{90.f, 0.f, 0.f}, 0.f},           // the light straight down: the sun overhead
      {{50.f, -30.f, 0.f}, 0.6981317f},  // 50 degrees high
      {{10.f, 120.f, 0.f}, 1.3962634f},
      {{0.f, 0.f, 0.f}, 1.5707964f},     // shining level: on the horizon
      {{-40.f, -30.f, 0.f}, 2.2689280f}, // shining upwards: 40 degrees below the horizon
  };
  for (const auto& c : cases) {
    Sky s(c.euler);
    s.step();
    const Vec3 f = s.sun.forward();
    // Negating forward points back to the light, and swapping y and z turns the engine's y-up into
    // the model's z-up. A light straight down, (0, -1, 0), gives (0, 0, 1), the zenith.
    EXPECT_TRUE(near(s.driver.direction, {-f.x, -f.z, -f.y})) << "z-up and opposite the light, at " << c.euler.x;
    EXPECT_NEAR(s.driver.theta, c.theta, 2e-5f) << c.euler.x;
    // With the sun overhead both horizontal parts are about 0 and the azimuth means nothing, so
    // phi is checked only away from the zenith.
    if (c.theta > 1e-3f) {
      // Azimuths a whole turn apart are the same (pi and -pi on the far side).
      EXPECT_NEAR(std::remainder(s.driver.phi - std::atan2(-f.x, -f.z), 6.2831853f), 0.f, 2e-5f) << c.euler.x;
    }
    EXPECT_EQ(s.driver.lastRot, s.sun.rotation());
    EXPECT_FLOAT_EQ(*s.material.getFloat("theta"), s.driver.theta);
    EXPECT_FLOAT_EQ(*s.material.getFloat("phi"), s.driver.phi);
  }
}

// --- the set-up and the frames -------------------------------------------------------------------

TEST(SkyDriverFrames, TheSetUpWritesEveryPropertyOnce) {
  Sky s;
  // The fields are set directly and before the first step, so the one set-up has to pick them all
  // up. The values differ from the defaults, so a property written from a default would be
  // noticed.
  s.driver.m_tint = {0.5f, 0.25f, 1.f, 0.5f};
  s.driver.m_exposure = 2.f;
  s.driver.m_nightColor = {0.1f, 0.2f, 0.3f, 0.9f};
  s.driver.m_nightStrength = 0.8f;
  s.driver.m_starOffset = {0.25f, 0.5f};
  s.driver.m_starLerp = 0.6f;
  s.step();

  // Sorting both lists sets the order aside but keeps duplicates, so a property written twice
  // fails as surely as one left out.
  Names written = s.writes();
  std::sort(written.begin(), written.end());
  Names full = kFull;
  std::sort(full.begin(), full.end());
  EXPECT_EQ(written, full);

  const SkyData& d = *s.driver.datas;
  // The material gets the product of entries 5 and 6, channel by channel; neither entry is written
  // by itself.
  EXPECT_EQ(*s.material.getVector("zenith"), Vec4(d[5] * d[6], 0.f));
  const char* perez[] = {"propA", "propB", "propC", "propD", "propE"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(*s.material.getVector(perez[i]), Vec4(d[i], 0.f)) << perez[i];
  EXPECT_EQ(*s.material.getVector("difR"), Vec4(3.2404f, -1.5372f, -0.4985f, 0.f));
  EXPECT_EQ(*s.material.getVector("difG"), Vec4(d[8], 0.f));
  EXPECT_EQ(*s.material.getVector("difB"), Vec4(d[9], 0.f));
  EXPECT_EQ(*s.material.getVector("tint"), Vec4(1.f, 0.5f, 2.f, 1.f)) << "all four channels times the exposure";
  // The colour's red, green and blue go through unscaled. The strength 0.8 takes the place of the
  // alpha, and the colour's own 0.9 is dropped.
  EXPECT_EQ(*s.material.getVector("mcol"), Vec4(0.1f, 0.2f, 0.3f, 0.8f)) << "the night colour weighed by strength";
  EXPECT_EQ(*s.material.getTextureOffset("star"), Vec2(0.25f, 0.5f));
  EXPECT_EQ(*s.material.getFloat("starLerp"), 0.6f);
  EXPECT_EQ(*s.material.getFloat("sunS"), 1.f);
}

TEST(SkyDriverFrames, AFrameWithoutATurnWritesNothingAndATurnWritesTheQuickSave) {
  Sky s;
  s.started();
  s.step(5);
  EXPECT_TRUE(s.writes().empty());

  const Vec4 perezBefore = *s.material.getVector("propA");
  s.sun.setRotation(engine::fromEulerDegrees({-10.f, -30.f, 0.f}));  // the sun 10 degrees down
  s.step();
  // A turn leaves the coefficients, the matrix and the colours alone, since none of them depends
  // on where the sun is.
  EXPECT_EQ(s.writes(), kQuick);
  EXPECT_NEAR(*s.material.getFloat("theta"), 1.7453293f, 2e-5f);
  // At 100 degrees the sun is 1.111 rounded quarter turns down, and the disc is at (1.2001 -
  // 1.1111) / 0.2001, about 0.44 of its size.
  EXPECT_NEAR(*s.material.getFloat("sunS"), SkyDriverHelper::sunDiscSize(1.f, 1.7453293f, 0.2f), 1e-4f);
  const SkyData& d = *s.driver.datas;
  EXPECT_EQ(*s.material.getVector("zenith"), Vec4(d[5] * d[6], 0.f)) << "the zenith of the new sun";
  EXPECT_EQ(*s.material.getVector("propA"), perezBefore);

  s.material.clearWriteLog();
  // Had the turn not been stored as lastRot, each of these frames would see it as new and write
  // again.
  s.step(3);
  EXPECT_TRUE(s.writes().empty()) << "the new rotation is the last one computed";
}

TEST(SkyDriverFrames, WithoutAMaterialATurnIsLeftForTheSetUp) {
  Sky s;
  s.driver.m_skybox = nullptr;
  s.step();
  const engine::Quat before = s.driver.lastRot;
  s.sun.setRotation(engine::fromEulerDegrees({20.f, 0.f, 0.f}));
  // lastRot has to stay as it was: marking the turn as done with no material to write to would
  // lose it.
  s.step(2);
  EXPECT_EQ(s.driver.lastRot, before);
  EXPECT_EQ(s.material.writeCount(), 0u);

  // No step follows: assigning the material computes and writes at once. A pitch of 20 puts the
  // sun 70 degrees from the zenith, 1.2217.
  s.driver.skybox(&s.material);
  EXPECT_EQ(s.driver.lastRot, s.sun.rotation());
  EXPECT_NEAR(*s.material.getFloat("theta"), 1.2217305f, 2e-5f);
  EXPECT_EQ(s.writes().size(), kFull.size());
}

TEST(SkyDriverFrames, AnotherMaterialGetsTheWholeSetUp) {
  Sky s;
  s.started();
  s.driver.skybox(&s.other);
  EXPECT_TRUE(s.writes().empty()) << "the old material is left alone";
  EXPECT_EQ(s.other.writeLog().size(), kFull.size());
  // Both materials are fed from the same table and the sun has not moved, so the values are equal
  // exactly.
  EXPECT_EQ(s.other.getVector("zenith"), s.material.getVector("zenith"));
}

// --- the data table ------------------------------------------------------------------------------

TEST(SkyDriverData, WithoutItsOwnTableTheDriverComputesIntoTheSharedOne) {
  Sky s;
  s.driver.datas = nullptr;
  s.step();
  ASSERT_EQ(s.driver.datas.get(), SkyDriverHelper::defaultDatas().get());
  // Repeats the driver's work through the helper with the driver's default turbidity 2.5 and clamp
  // 0.14. The coefficients have to come first, because the zenith is divided by the Perez function
  // built from them.
  SkyData expected = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(2.5f, expected);
  SkyDriverHelper::CalculateZenith(2.5f, s.driver.theta, 0.14f, expected);
  EXPECT_EQ((*SkyDriverHelper::defaultDatas())[5], expected[5]);

  // A driver with a table of its own leaves the shared one as it is.
  const SkyData shared = *SkyDriverHelper::defaultDatas();
  Sky own({10.f, 0.f, 0.f});
  // A turbidity other than 2.5 gives other coefficients, so entry 0 has to differ from the shared
  // table if the driver really computed into its own.
  own.driver.m_turbidity = 6.f;
  own.step();
  EXPECT_NE((*own.driver.datas)[0], shared[0]);
  EXPECT_EQ(*SkyDriverHelper::defaultDatas(), shared);
}

TEST(SkyDriverData, TheCustomizationModeKeepsWhatIsSetByHand) {
  // The mode is a sum of flags: 4 keeps the coefficients in entries 0 to 4, 2 the multiplier in
  // entry 6, and 1 the matrix in entries 7 to 9. Mode 5 = 4 + 1 thus keeps coefficients and matrix
  // but resets the multiplier.
  const struct {
    int mode;
    bool keepsPerez, keepsMultiplier, keepsMatrix;
  } cases[] = {
      {0, false, false, false}, {1, false, false, true}, {2, false, true, false}, {3, false, true, true},
      {4, true, false, false},  {5, true, false, true},  {6, true, true, false},  {7, true, true, true},
  };
  SkyData computed = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(2.5f, computed);
  SkyDriverHelper::CalculateChannels(computed);
  for (const auto& c : cases) {
    Sky s;
    // The mode has to be in place before the first step, or the set-up would overwrite the
    // hand-set table before it could count.
    s.driver.m_customizationMode = c.mode;
    *s.driver.datas = handSet();
    s.step();
    const SkyData& d = *s.driver.datas;
    const SkyData hand = handSet();
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(d[i], c.keepsPerez ? hand[i] : computed[i]) << "mode " << c.mode << ", entry " << i;
    // Without flag 2 the hand-set {2, 3, 4} goes back to ones, which leaves the zenith unscaled.
    EXPECT_EQ(d[6], c.keepsMultiplier ? hand[6] : Vec3(1.f)) << "mode " << c.mode;
    for (std::size_t i = 7; i < 10; ++i)
      EXPECT_EQ(d[i], c.keepsMatrix ? hand[i] : computed[i]) << "mode " << c.mode << ", entry " << i;

    // The zenith is always recomputed, from the coefficients as they now are.
    SkyData zenith = d;
    // Starts from the driver's finished table, so hand-set coefficients enter the expected zenith
    // in modes 4 to 7 and computed ones in the rest.
    SkyDriverHelper::CalculateZenith(2.5f, s.driver.theta, 0.14f, zenith);
    EXPECT_EQ(d[5], zenith[5]) << "mode " << c.mode;
    EXPECT_NE(d[5], hand[5]) << "mode " << c.mode;
    EXPECT_EQ(*s.material.getVector("zenith"), Vec4(d[5] * d[6], 0.f)) << "mode " << c.mode;
  }
}

TEST(SkyDriverData, TheZenithOverrideNeedsFlagTwo) {
  const struct {
    int mode;
    bool stays;
  } cases[] = {{0, false}, {1, false}, {2, true}, {7, true}};
  for (const auto& c : cases) {
    Sky s;
    s.driver.m_customizationMode = c.mode;
    *s.driver.datas = handSet();
    s.started();
    // Copied by value, because the setter below computes into the same table.
    const Vec3 zenithBefore = (*s.driver.datas)[5];

    s.driver.overrideZenith(true);
    const SkyData& d = *s.driver.datas;
    // The setter does not always stick: without flag 2 the property reads false again straight
    // after being set to true.
    EXPECT_EQ(s.driver.overrideZenith(), c.stays) << "mode " << c.mode;
    // A change that is undone may save more than once, so the log is compared with the quick list
    // repeated, not with a single run of it.
    for (std::size_t i = 0; i < s.writes().size(); ++i)
      EXPECT_EQ(s.writes()[i], kQuick[i % kQuick.size()]) << "mode " << c.mode << ": only quick saves";
    if (c.stays) {
      EXPECT_EQ(*s.material.getVector("zenith"), Vec4(handSet()[6], 0.f)) << "entry 6 is the zenith itself";
      EXPECT_EQ(d[5], zenithBefore) << "and entry 5 is left alone";
    } else {
      // With entry 6 back at ones, the usual product of entries 5 and 6 is entry 5 alone.
      EXPECT_EQ(d[6], Vec3(1.f));
      EXPECT_EQ(*s.material.getVector("zenith"), Vec4(d[5], 0.f)) << "undone by the compute the change started";
    }
  }
}

// --- the properties ------------------------------------------------------------------------------

TEST(SkyDriverProperties, AChangeWritesItsPropertiesAndAnEqualValueNothing) {
  struct Case {
    const char* name;
    // change sets a value the driver does not have yet, and same sets the one it starts with.
    std::function<void(SkyDriver&)> change, same;
    Names changeWrites, sameWrites;
    // Comes last so that rows which need no flag can leave it out. Only overrideZenith gives one,
    // as any mode without flag 2 would undo the change.
    int mode = 0;
  };
  // Two rows write even when given an equal value: customizationMode makes a full save and sunLerp
  // a quick one. The others write nothing then.
  const Case cases[] = {
      {"customizationMode", [](SkyDriver& d) { d.customizationMode(1); }, [](SkyDriver& d) { d.customizationMode(0); },
       kFull, kFull},
      {"turbidity", [](SkyDriver& d) { d.turbidity(3.f); }, [](SkyDriver& d) { d.turbidity(2.5f); }, kFull, {}},
      {"sunSize", [](SkyDriver& d) { d.sunSize(1.5f); }, [](SkyDriver& d) { d.sunSize(1.f); }, kFull, {}},
      {"sunLerp", [](SkyDriver& d) { d.sunLerp(0.3f); }, [](SkyDriver& d) { d.sunLerp(0.2f); }, kQuick, kQuick},
      {"overrideZenith", [](SkyDriver& d) { d.overrideZenith(true); }, [](SkyDriver& d) { d.overrideZenith(false); },
       kQuick, {}, 2},
      {"zenithClamp", [](SkyDriver& d) { d.zenithClamp(0.2f); }, [](SkyDriver& d) { d.zenithClamp(0.14f); }, kQuick, {}},
      {"exposure", [](SkyDriver& d) { d.exposure(2.f); }, [](SkyDriver& d) { d.exposure(1.f); }, {"tint"}, {}},
      {"tint", [](SkyDriver& d) { d.tint({0.5f, 0.5f, 1.f, 1.f}); }, [](SkyDriver& d) { d.tint(Color::white()); },
       {"tint"}, {}},
      {"nightStrength", [](SkyDriver& d) { d.nightStrength(0.8f); }, [](SkyDriver& d) { d.nightStrength(0.4f); },
       {"mcol"}, {}},
      {"nightColor", [](SkyDriver& d) { d.nightColor({0.f, 0.1f, 0.4f, 1.f}); },
       [](SkyDriver& d) { d.nightColor({0.f, 0.f, 0.05f, 0.05f}); }, {"mcol"}, {}},
      {"starOffset", [](SkyDriver& d) { d.starOffset({0.f, 0.5f}); }, [](SkyDriver& d) { d.starOffset({0.f, 0.f}); },
       {"star"}, {}},
      {"starLerp", [](SkyDriver& d) { d.starLerp(0.5f); }, [](SkyDriver& d) { d.starLerp(0.2f); }, {"starLerp"}, {}},
  };
  for (const Case& c : cases) {
    Sky s;
    s.driver.m_customizationMode = c.mode;
    s.started();
    c.same(s.driver);
    EXPECT_EQ(s.writes(), c.sameWrites) << c.name << " given its own value";
    s.material.clearWriteLog();
    c.change(s.driver);
    EXPECT_EQ(s.writes(), c.changeWrites) << c.name << " changed";
    s.material.clearWriteLog();
    c.change(s.driver);
    // Skips the two properties that write on equal values, for which a repeat is expected to write
    // again.
    if (c.sameWrites.empty()) {
      EXPECT_TRUE(s.writes().empty()) << c.name << " given the new value again";
    }
  }
  // The material has a check of its own, since its equal value is a pointer into the fixture and
  // not a constant the table could hold.
  Sky s;
  s.started();
  s.driver.skybox(&s.material);
  EXPECT_TRUE(s.writes().empty()) << "the same material";
}

TEST(SkyDriverProperties, WhatAChangeWrites) {
  Sky s;
  s.started();
  s.driver.exposure(2.f);
  // Exposure and tint share one material property, so a change of either has to use the other's
  // current value: 0.5 x 2 = 1 for red.
  s.driver.tint({0.5f, 0.25f, 1.f, 0.5f});
  EXPECT_EQ(*s.material.getVector("tint"), Vec4(1.f, 0.5f, 2.f, 1.f));
  s.driver.nightColor({0.1f, 0.2f, 0.3f, 0.9f});
  s.driver.nightStrength(0.7f);
  EXPECT_EQ(*s.material.getVector("mcol"), Vec4(0.1f, 0.2f, 0.3f, 0.7f));
  s.driver.starOffset({0.f, 1.25f});
  EXPECT_EQ(*s.material.getTextureOffset("star"), Vec2(0.f, 1.25f));

  s.driver.turbidity(6.f);
  SkyData hazy = SkyDriverHelper::makeDefaultDatas();
  SkyDriverHelper::CalculateTurbidity(6.f, hazy);
  // Entry 2 holds the third coefficient, which the material knows as propC.
  EXPECT_TRUE(near(Vec3(*s.material.getVector("propC")), hazy[2]));
  EXPECT_EQ(s.driver.turbidity(), 6.f);

  // The sun 10 degrees down: half way through a fade of 0.2 the disc is half its size.
  Sky low({-9.f, 0.f, 0.f});  // theta = 99 degrees = 1.1 quarter turns
  low.started();
  low.driver.sunSize(2.f);
  EXPECT_NEAR(*low.material.getFloat("sunS"), 2.f * 0.50025f, 2e-4f);
  // A longer fade makes the disc larger at the same angle: (1.5001 - 1.1) / 0.5001 is about
  // 0.80004, against 0.50025 with a fade of 0.2.
  low.driver.sunLerp(0.5f);
  EXPECT_NEAR(*low.material.getFloat("sunS"), 2.f * 0.80004f, 2e-4f);
}

}  // namespace
