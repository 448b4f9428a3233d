// The editor's moves as passo-sim reads them, and what the play scene's run makes of them.

#include <gtest/gtest.h>

#include "levels/JSLevel.h"
#include "scenes/MatchSimulation.h"

namespace {

using Kind = scenes::SimMove::Kind;

// Moves may be parted by a space or a comma, so this text gives five. Keys are single capital
// letters: P and L are read, while p, Q and PL are refused with a message.
TEST(EditorMoves, TilesAndKeysAreRead) {
  std::string error;
  const auto moves = scenes::parseMoves("tile:0 tile:15,key:P key:L press:btnSetStart", error);
  ASSERT_TRUE(moves) << error;
  ASSERT_EQ(moves->size(), 5u);
  EXPECT_EQ((*moves)[0].kind, Kind::Tile);
  EXPECT_EQ((*moves)[0].tile, 0);
  EXPECT_EQ((*moves)[1].tile, 15);
  EXPECT_EQ((*moves)[2].kind, Kind::Key);
  EXPECT_EQ((*moves)[2].key, 'P');
  EXPECT_EQ((*moves)[3].key, 'L');
  EXPECT_EQ((*moves)[4].kind, Kind::Press);
  for (const char* bad : {"tile:", "tile:-1", "tile:x", "tile:1.5", "key:", "key:Q", "key:p", "key:PL"}) {
    error.clear();
    EXPECT_FALSE(scenes::parseMoves(bad, error)) << bad;
    EXPECT_NE(error, "") << bad;
  }
}

// The moves themselves parse and the level loads, so the refusal comes from the run, and its
// message points to the scene that takes them.
TEST(EditorMoves, ThePlaySceneRefusesTheEditorsMoves) {
  for (const char* move : {"tile:0", "key:P"}) {
    scenes::SimOptions o;
    o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-1,D-V-5", 20, 0.f, "", "", "").toJson();
    std::string error;
    // Dereferenced without a check because both texts are known to parse.
    o.moves = *scenes::parseMoves(move, error);
    scenes::MatchSimulation sim(o);
    ASSERT_TRUE(sim.load(error)) << error;
    EXPECT_FALSE(sim.run(error)) << move;
    EXPECT_NE(error.find("--scene 2"), std::string::npos) << error;
  }
}

}  // namespace
