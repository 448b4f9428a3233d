// What the play scene's head-up display shows where, read from the simulator's report as a test
// of a player's screen: the star marks of the energy bar stand at the thresholds and go grey as the
// energy passes them, and nothing of the display hides under another widget.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "levels/JSLevel.h"
#include "scenes/MatchSimulation.h"

namespace {

using nlohmann::ordered_json;

struct Box {
  float x, y, w, h;
  float centreX() const { return x + w / 2.f; }
  float centreY() const { return y + h / 2.f; }
  bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

const ordered_json* widget(const ordered_json& report, const std::string& name) {
  for (const auto& w : report["ui"])
    if (w["name"] == name) return &w;
  return nullptr;
}

std::optional<Box> rectOf(const ordered_json& report, const std::string& name) {
  const ordered_json* w = widget(report, name);
  if (!w || !w->contains("rect")) return std::nullopt;
  const auto& r = (*w)["rect"];
  return Box{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

bool lit(const ordered_json& report, const std::string& name) {
  const ordered_json* w = widget(report, name);
  return w && (*w)["color"] == ordered_json::array({1.0, 1.0, 1.0, 1.0});
}

// A 2 x 2 board whose cheap way (up, right) costs 20; a bonus of 100 % makes the starting energy 40,
// so three stars need 20 left and two need 10. Going right first costs `rightWeight` + 10.
std::string board(int rightWeight) {
  return levels::JSLevel(1, 4, "S-V-0,V-10,V-" + std::to_string(rightWeight) + ",D-V-10", 100, 0.f, "", "", "").toJson();
}

ordered_json play(const std::string& levels, const char* moves) {
  scenes::SimOptions o;
  o.levelsText = levels;
  o.level = 1;
  std::string error;
  o.moves = *scenes::parseMoves(moves, error);
  scenes::MatchSimulation sim(o);
  EXPECT_TRUE(sim.load(error)) << error;
  EXPECT_TRUE(sim.run(error)) << error;
  return sim.report();
}

TEST(HudLayout, TheStarMarksStandAtTheThresholdsOfTheBar) {
  const ordered_json r = play(board(10), "");
  ASSERT_EQ(r["energiaIniziale"], 40);
  ASSERT_EQ(r["t3"], 20);
  ASSERT_EQ(r["t2"], 10);
  const auto bar = rectOf(r, "pbEnergia");
  ASSERT_TRUE(bar);
  // Each mark's centre at the share of the bar its threshold is of the starting energy.
  const std::array<std::pair<const char*, float>, 3> marks{{{"star1", 0.f}, {"star2", 0.25f}, {"star3", 0.5f}}};
  for (const auto& [name, share] : marks) {
    const auto mark = rectOf(r, name);
    ASSERT_TRUE(mark) << name;
    EXPECT_NEAR(mark->centreX(), bar->x + share * bar->w, 0.5f) << name;
    EXPECT_NEAR(mark->centreY(), bar->centreY(), 0.5f) << name << " stands on the bar";
  }
}

TEST(HudLayout, TheMarksGoGreyAsTheEnergyPassesThem) {
  struct Case {
    int rightWeight;
    const char* moves;
    std::array<bool, 3> lit;  // star1, star2, star3
  } cases[] = {
      {10, "up right", {true, true, true}},    // 20 left: exactly the three-star threshold
      {15, "right up", {true, true, false}},   // 15 left
      {28, "right up", {true, false, false}},  // 2 left
  };
  for (const Case& c : cases) {
    const ordered_json r = play(board(c.rightWeight), c.moves);
    EXPECT_EQ(r["result"], "win") << c.moves << " over " << c.rightWeight;
    for (int i = 0; i < 3; ++i) {
      const std::string name = "star" + std::to_string(i + 1);
      EXPECT_EQ(lit(r, name), c.lit[static_cast<std::size_t>(i)]) << name << " after " << c.moves << " over " << c.rightWeight;
    }
  }
}

TEST(HudLayout, NothingOfTheDisplayHidesUnderAnotherWidget) {
  const ordered_json r = play(levels::JSLevel(1, 4, "S-V-0,V-1,V-1,D-V-5", 20, 5.f, "", "", "PT-PK").toJson(), "");
  const char* shown[] = {"btnMenuSetting", "lblEnergia", "pbEnergia", "star1", "imgTimeRestante"};
  for (const char* a : shown)
    ASSERT_TRUE(rectOf(r, a)) << a;
  // Each pair that must not meet: the marks and the bar against the buttons beside them.
  const std::pair<const char*, const char*> apart[] = {
      {"star1", "btnMenuSetting"}, {"pbEnergia", "btnMenuSetting"}, {"pbEnergia", "imgTimeRestante"},
      {"star1", "imgTimeRestante"}, {"lblEnergia", "btnMenuSetting"}};
  for (const auto& [a, b] : apart)
    EXPECT_FALSE(rectOf(r, a)->overlaps(*rectOf(r, b))) << a << " meets " << b;
}

TEST(HudLayout, TheMoveTimerShowsOnlyOnLevelsThatHaveOne) {
  for (float seconds : {0.f, 4.f}) {
    const ordered_json r = play(levels::JSLevel(1, 4, "S-V-0,V-1,V-1,D-V-5", 20, seconds, "", "", "").toJson(), "");
    for (const char* name : {"imgTimeRestante", "lblTimeRestante"}) {
      const ordered_json* w = widget(r, name);
      ASSERT_TRUE(w) << name;
      EXPECT_EQ((*w)["active"], seconds > 0.f) << name << " with a time per move of " << seconds;
    }
  }
}

}  // namespace

// The start scene as a first start shows it: the game's name, the selection's title and its
// arrows stand clear of the counters and of the social row above them.
TEST(HudLayout, TheStartScenesTitleStandsClearOfTheRowsAboveAndBelow) {
  scenes::SimOptions o;
  o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-1,D-V-5", 20, 0.f, "", "", "").toJson();
  o.stayInStart = true;
  std::string error;
  scenes::MatchSimulation sim(o);
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const ordered_json r = sim.report();
  const char* above[] = {"btnConnect", "lblConnectOnUISpiegazione", "btnAskFriendLife", "btnFriends"};
  const char* below[] = {"lblSelectLevelTitle", "btnIndietro", "lblLevelSelect", "btnAvanti"};
  const auto title = rectOf(r, "lblTitoloGioco");
  ASSERT_TRUE(title);
  for (const char* a : above) {
    ASSERT_TRUE(rectOf(r, a)) << a;
    EXPECT_FALSE(title->overlaps(*rectOf(r, a))) << "the title meets " << a;
    EXPECT_GT(rectOf(r, a)->y, title->y) << a << " stands above the title";
  }
  for (const char* b : below) {
    ASSERT_TRUE(rectOf(r, b)) << b;
    EXPECT_FALSE(title->overlaps(*rectOf(r, b))) << "the title meets " << b;
  }
  EXPECT_FALSE(rectOf(r, "lblSelectLevelTitle")->overlaps(*rectOf(r, "btnIndietro")));
}
