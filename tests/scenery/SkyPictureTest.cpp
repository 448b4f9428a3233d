// What the sky looks like: the processor's copy of the sky shader's evaluation, read from the
// materials the drivers wrote, for a driver alone and for the play scene's day and night skies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "actors/LightDriver.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Material.h"
#include "engine/World.h"
#include "scenery/SkyDriver.h"
#include "scenery/SkyDriverHelper.h"
#include "scenes/PlayScene.h"

using engine::Material;
using engine::Vec2;
using engine::Vec3;
using scenery::SkyDriver;
using scenery::SkyDriverHelper;

namespace {

constexpr Vec3 kUp{0.f, 1.f, 0.f};

std::string show(const Vec3& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Engine directions over the sky above the horizon, from 3 degrees up to straight up.
void forSkyDirections(const std::function<void(const Vec3&)>& fn) {
  constexpr int kAround = 200, kUpward = 80;
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kUpward; ++j) {
      const float azimuth = 6.2831853f * static_cast<float>(i) / kAround;
      const float elevation = 0.05f + 1.52f * static_cast<float>(j) / kUpward;
      fn({std::cos(elevation) * std::sin(azimuth), std::sin(elevation), std::cos(elevation) * std::cos(azimuth)});
    }
}

// Directions in which the star layer shows: where the sky differs from itself without stars.
int starsShown(const Material& sky) {
  Material plain = sky;
  plain.setFloat("starLerp", 0.f);
  int shown = 0;
  forSkyDirections([&](const Vec3& d) {
    const Vec3 diff = SkyDriverHelper::skyColour(sky, d) - SkyDriverHelper::skyColour(plain, d);
    if (diff.r + diff.g + diff.b > 0.15f) ++shown;
  });
  return shown;
}

// The brightest channel anywhere above the horizon, stars left out.
float brightestWithoutStars(const Material& sky) {
  Material plain = sky;
  plain.setFloat("starLerp", 0.f);
  float most = 0.f;
  forSkyDirections([&](const Vec3& d) {
    const Vec3 c = SkyDriverHelper::skyColour(plain, d);
    most = std::max({most, c.r, c.g, c.b});
  });
  return most;
}

// One sun object with a sky driver, turned to a height above the horizon (degrees, negative below).
struct OneSky {
  engine::World world;
  Material material{"sky", "sky"};
  engine::GameObject& sun = world.createObject("Sun");
  SkyDriver& driver = sun.addComponent<SkyDriver>();

  explicit OneSky(float height, float yaw = 0.f) {
    sun.setRotation(engine::fromEulerDegrees({height, yaw, 0.f}));
    driver.datas = std::make_shared<scenery::SkyData>(SkyDriverHelper::makeDefaultDatas());
    driver.m_skybox = &material;
    driver.m_starLerp = 0.f;
    world.step(1.f / 30.f);
  }
  // Towards the sun.
  Vec3 sunward() const { return -sun.forward(); }
};

TEST(SkyPicture, TheSkyDarkensAsTheSunGoesDown) {
  const float heights[] = {60.f, 20.f, 2.f, -10.f, -40.f};
  float previous = 4.f;
  for (float h : heights) {
    OneSky s(h);
    const Vec3 zenith = SkyDriverHelper::skyColour(s.material, kUp);
    const float brightness = zenith.r + zenith.g + zenith.b;
    EXPECT_LT(brightness, previous) << "sun at " << h << ": " << show(zenith);
    previous = brightness;
  }
  // 40 degrees down the model gives no light; only the night colour is left: blue x 0.05 weighed 0.4.
  OneSky night(-40.f);
  const Vec3 zenith = SkyDriverHelper::skyColour(night.material, kUp);
  EXPECT_NEAR(zenith.r, 0.f, 1e-6f);
  EXPECT_NEAR(zenith.g, 0.f, 1e-6f);
  EXPECT_NEAR(zenith.b, std::pow(0.05f * 0.4f, 1.f / 2.2f), 1e-5f);
}

TEST(SkyPicture, ADaySkyIsBlueOverheadAndBrightRoundTheSun) {
  const float heights[] = {40.f, 50.f, 70.f};
  for (float h : heights) {
    OneSky s(h, -30.f);
    const Vec3 zenith = SkyDriverHelper::skyColour(s.material, kUp);
    EXPECT_GT(zenith.b, zenith.r + 0.2f) << "sun at " << h << ": " << show(zenith);
    EXPECT_GT(zenith.b, zenith.g + 0.1f) << "sun at " << h << ": " << show(zenith);

    // At the sun's own height, beside the disc towards the sun is brighter than away from it.
    const Vec3 toSun = s.sunward();
    const Vec3 flat = glm::normalize(Vec3(toSun.x, 0.f, toSun.z));
    const Vec3 side = Vec3(flat.z, 0.f, -flat.x);
    const Vec3 nearSun = glm::normalize(toSun + 0.3f * side);
    const Vec3 away{-nearSun.x, nearSun.y, -nearSun.z};
    const Vec3 a = SkyDriverHelper::skyColour(s.material, nearSun), b = SkyDriverHelper::skyColour(s.material, away);
    EXPECT_GT(a.r + a.g + a.b, b.r + b.g + b.b + 0.1f) << "sun at " << h;

    const Vec3 disc = SkyDriverHelper::skyColour(s.material, toSun);
    EXPECT_GT(std::min({disc.r, disc.g, disc.b}), 0.95f) << "the disc at " << h << ": " << show(disc);
  }
}

TEST(SkyPicture, TheSunDiscSetsWithTheSun) {
  // What the disc adds where the sun is: the sky there against the same sky without a disc.
  auto discShown = [](const OneSky& s) {
    Material noDisc = s.material;
    noDisc.setFloat("sunS", 0.f);
    const Vec3 diff = SkyDriverHelper::skyColour(s.material, s.sunward()) - SkyDriverHelper::skyColour(noDisc, s.sunward());
    return diff.r + diff.g + diff.b;
  };
  OneSky setting(-12.f);  // 12 degrees down: still inside the fade of 0.2 quarter turns (18 degrees)
  EXPECT_GT(*setting.material.getFloat("sunS"), 0.f);
  EXPECT_GT(discShown(setting), 0.1f);
  OneSky gone(-20.f);
  EXPECT_EQ(*gone.material.getFloat("sunS"), 0.f);
  EXPECT_EQ(discShown(gone), 0.f);
}

// --- the play scene --------------------------------------------------------------------------------

struct PlaySky {
  engine::HeadlessRuntime rt;
  PlaySky() {
    scenes::registerPlayScene(rt.world());
    rt.world().loadScene(scenes::kPlaySceneNumber);
    rt.runFrames(1);
  }
  Material& material(const char* name) {
    Material* m = rt.world().globals<engine::MaterialLibrary>().find(name);
    if (!m) throw std::runtime_error(std::string("no material ") + name);
    return *m;
  }
};

TEST(PlaySceneSky, TheDaySkyIsBlueWithoutStarsAndTheNightSkyDarkBlueWithStars) {
  PlaySky p;
  Material& day = p.material("day");
  Material& night = p.material("night");
  EXPECT_EQ(day.shader(), "sky");
  EXPECT_EQ(night.shader(), "sky");

  const Vec3 noon = SkyDriverHelper::skyColour(day, kUp);
  EXPECT_GT(noon.b, noon.r + 0.2f) << show(noon);
  EXPECT_GT(noon.b, noon.g + 0.1f) << show(noon);
  EXPECT_EQ(starsShown(day), 0);

  const Vec3 dark = SkyDriverHelper::skyColour(night, kUp);
  EXPECT_GT(dark.b, dark.r + 0.1f) << show(dark);
  EXPECT_GT(dark.b, dark.g + 0.1f) << show(dark);
  EXPECT_LT(brightestWithoutStars(night), 0.45f);
  EXPECT_GT(starsShown(night), 20);
}

TEST(PlaySceneSky, TheSunStandsStillThroughAMatchAndTheSkyIsNotRewritten) {
  PlaySky p;
  Material& day = p.material("day");
  Material& night = p.material("night");
  day.clearWriteLog();
  night.clearWriteLog();
  p.rt.runSeconds(10.0);  // past the light's fade and the start of the match
  EXPECT_TRUE(day.writeLog().empty());
  EXPECT_TRUE(night.writeLog().empty());
}

TEST(PlaySceneSky, ARunningDayCycleTurnsTheSkyAndItsStars) {
  PlaySky p;
  Material& day = p.material("day");
  engine::GameObject* sun = p.rt.world().find("LuceGenerale");
  ASSERT_NE(sun, nullptr);
  auto* cycle = sun->getComponent<actors::LightDriver>();
  ASSERT_NE(cycle, nullptr);
  const float thetaBefore = *day.getFloat("theta");
  day.clearWriteLog();

  cycle->setSpeed(0.01f);
  p.rt.runFrames(1);
  ASSERT_NE(cycle->starOffset(), Vec2(0.f));
  EXPECT_EQ(*day.getTextureOffset("star"), cycle->starOffset());
  EXPECT_NE(*day.getFloat("theta"), thetaBefore);
  // The turn's quick save and the star offset; nothing else.
  std::vector<std::string> written = day.writeLog();
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"phi", "star", "sunS", "theta", "zenith"}));
}

}  // namespace
