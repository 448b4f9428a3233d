// A replay comes from outside (a player's bug report): the reader takes only what a recording
// writes, and says what is wrong with anything else instead of playing something else.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scenes/Replay.h"

namespace {

using nlohmann::ordered_json;

// A valid replay that the tests below read back or spoil. It holds a touch, an action, and both a
// number and a string among the settings, so the round trip covers each of them. Its 100 frames at
// 30 fps are a little over 3 s of play, well under the 3600 s limit.
ordered_json aReplay() {
  scenes::Replay r;
  r.levelsText = R"({"level":1,"dimensione":4,"piastrelle":"S-V-0,V-1,V-1,D-V-5"})";
  r.level = 1;
  r.seed = 7;
  r.fps = 30.f;
  r.settings = {{"nVite", 5}, {"statusLVL", std::string("3-")}};
  r.frameCount = 100;
  scenes::ReplayFrame f;
  // Frame 40 lies below the frame count of 100. The refusal cases depend on this: a second copy of
  // it no longer rises, and moving it to 100 puts it past the last frame, 99.
  f.frame = 40;
  f.input.touches.push_back({0, engine::TouchPhase::Moved, {360.f, 640.f}, {0.f, 20.f}});
  f.actions.push_back({scenes::ReplayAction::Kind::Type, "inputName", "Bob"});
  r.frames.push_back(f);
  r.final = {{"energia", 3}};
  return r.toJson();
}

TEST(ReplayFile, WhatARecordingWritesReadsBackTheSame) {
  const ordered_json written = aReplay();
  std::string error;
  const auto read = scenes::Replay::fromJson(written.dump(), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->toJson(), written);
  // The comparison above would also hold if the writer left a field out, since both sides come
  // from toJson. These checks look at the values read themselves.
  ASSERT_EQ(read->frames.size(), 1u);
  EXPECT_EQ(read->frames[0].input.touches[0].delta.y, 20.f);
  EXPECT_EQ(read->frames[0].actions[0], (scenes::ReplayAction{scenes::ReplayAction::Kind::Type, "inputName", "Bob"}));
}

// Every case damages one thing in an otherwise valid replay, so the refusal can be put down to
// that change alone.
TEST(ReplayFile, AnythingElseIsRefusedWithWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void(ordered_json&)> spoil;
    // A part of the expected message, not the whole of it.
    const char* says;
  } cases[] = {
      {"another version", [](ordered_json& j) { j["replay"] = 2; }, "not a replay of this version"},
      {"an endless run", [](ordered_json& j) { j["frameCount"] = 1000000000000ULL; }, "more frames than 3600 s of play"},
      {"frames out of order", [](ordered_json& j) { j["frames"].push_back(j["frames"][0]); }, "out of order"},
      {"a frame past the end", [](ordered_json& j) { j["frames"][0]["frame"] = 100; }, "out of order"},
      {"a finger in no phase", [](ordered_json& j) { j["frames"][0]["input"]["touches"][0][1] = 9; }, "touch phase"},
      {"a setting past 32 bits", [](ordered_json& j) { j["settings"]["nCoins"] = 4294967296LL; }, "setting nCoins"},
      {"a negative seed", [](ordered_json& j) { j["seed"] = -1; }, "seed"},
      // Numbers are read strictly: a conversion out of range has no result to give.
      {"a level that is not a whole number", [](ordered_json& j) { j["level"] = 1e10; }, "level is not a whole number"},
      {"a version that is not a whole number", [](ordered_json& j) { j["replay"] = 1e300; }, "not a replay of this version"},
      {"a finger off every screen", [](ordered_json& j) { j["frames"][0]["input"]["touches"][0][2] = 1e300; },
       "touch position is out of range"},
      {"a frame rate of none", [](ordered_json& j) { j["fps"] = 0; }, "fps"},
      {"an unknown action", [](ordered_json& j) { j["frames"][0]["actions"][0]["do"] = "swipe"; }, "action swipe"},
      {"a clock past the years of stored moments", [](ordered_json& j) { j["clockStart"] = 9000000000000LL; }, "clockStart"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one case's damage does not carry over into the next.
    ordered_json j = aReplay();
    c.spoil(j);
    std::string error;
    EXPECT_FALSE(scenes::Replay::fromJson(j.dump(), error)) << c.name;
    // A refusal alone is not enough: the message must name the expected fault, or a case could
    // pass for some other reason.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  // Text that does not parse cannot be made by changing a JSON value, so it is tested outside the
  // table.
  std::string error;
  EXPECT_FALSE(scenes::Replay::fromJson("{not json", error));
  EXPECT_NE(error.find("not a readable replay"), std::string::npos) << error;
}

}  // namespace
