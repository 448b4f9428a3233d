// The editor scene run headless: the author's pointer, keys, buttons and typing on the default
// board, checked by what the editor shows and prints.

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "actors/Player.h"
#include "editor/EditorManager.h"
#include "editor/EditorPiastrella.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "progress/StaticValue.h"
#include "scenes/EditorScene.h"
#include "scenes/EditorSimulation.h"
#include "scenes/MatchSimulation.h"

using editor::EditorPiastrella;
using scenes::EditorSimulation;

namespace {

// One record per line with no line break after the last. The count of three is what the editor
// shows as "/3", and it makes the proposed number 4.
const std::string kThreeLevels =
    "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,D-V-5,V-1,V-1\"}\n"
    "{\"level\":2,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-2,V-3,D-V-4\"}\n"
    "{\"level\":3,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-2,V-3,D-V-4\"}";

// Drives one headless editor as an author would, by tile, button, field and key. The helpers hide
// the selection rules, so a test can say which tiles it means without tracking what was selected
// before.
struct Editor {
  std::unique_ptr<EditorSimulation> sim;

  explicit Editor(int tiles = 16, std::string levels = kThreeLevels) {
    scenes::EditorSimOptions o;
    o.levelsText = std::move(levels);
    o.tiles = tiles;
    sim = std::make_unique<EditorSimulation>(std::move(o));
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  editor::EditorManager& em() { return *sim->manager(); }
  // The tile must exist, since the pointer is dereferenced at once. A test that asks whether a
  // tile is still there calls sim->tile itself and compares with null.
  EditorPiastrella& tile(int i) { return *sim->tile(i); }
  std::string code(int i) { return tile(i).codice(); }
  engine::Color color(int i) { return tile(i).p->meshPiastrella->color; }
  // Selects exactly these tiles with the pointer.
  void select(std::initializer_list<int> tiles) {
    // Pressing a selected tile deselects it, so the old selection is cleared first; otherwise a
    // tile already selected would drop out. An empty list just clears.
    press("btnDeselect");
    for (int t : tiles) sim->pressTile(t);
  }
  void press(const std::string& name) { EXPECT_TRUE(sim->press(name)) << name; }
  void type(const std::string& name, const std::string& text) { EXPECT_TRUE(sim->type(name, text)) << name; }
  void toggle(const std::string& name, bool on) {
    auto* t = sim->world().find(name)->getComponent<engine::ui::Toggle>();
    // A press flips the toggle, so it is pressed only when its state differs. A test can then ask
    // for a state without knowing the default.
    if (t->isOn() != on) press(name);
  }
  // Returns whatever the output holds after the key. When a print stops silently, that is the text
  // of an earlier print.
  std::string print() {
    sim->pressKey('P');
    return sim->output();
  }
  // Marks tile 0 the start and tile 1 the destination, so the default board prints.
  void markStartAndGoal() {
    // The marks go in front of the codes already there: V-0 becomes S-V-0 and V-5 becomes D-V-5.
    select({0});
    press("btnSetStart");
    select({1});
    press("btnSetDest");
    press("btnDeselect");
  }
  int objectsNamed(const std::string& name) {
    int n = 0;
    // Objects whose destruction has been requested can still be listed by the world, so they are
    // counted as gone.
    for (auto* o : sim->world().allObjects())
      if (o->name() == name && !o->destroyRequested()) ++n;
    return n;
  }
};

void expectColor(const engine::Color& c, float r, float g, float b, const std::string& what) {
  EXPECT_NEAR(c.r, r, 1e-4f) << what;
  EXPECT_NEAR(c.g, g, 1e-4f) << what;
  EXPECT_NEAR(c.b, b, 1e-4f) << what;
  EXPECT_NEAR(c.a, 1.f, 1e-4f) << what;
}

TEST(EditorScene, OpensOnTheDefaultBoardAndProposesTheNextLevelNumber) {
  Editor ed(16);
  ASSERT_NE(ed.sim->manager(), nullptr);
  EXPECT_EQ(ed.sim->world().activeSceneName(), "p1Editor");
  EXPECT_EQ(ed.em().gm->listPiastrelle.size(), 16u);
  // The default board as the board setup makes it: the start and destination prefixes applied.
  EXPECT_EQ(ed.code(0), "V-0");
  // The second tile keeps the weight 5 of the default destination but has no D- mark, so a fresh
  // board does not print until it is marked.
  EXPECT_EQ(ed.code(1), "V-5");
  for (int i = 2; i < 16; ++i) EXPECT_EQ(ed.code(i), "R-1-10") << i;
  EXPECT_EQ(ed.em().lblNumLivelli->text, "/3");
  // Three levels are loaded, so the next free number is proposed.
  EXPECT_EQ(ed.em().lblLivello->text(), "4");
  EXPECT_EQ(ed.em().lblLevelSelect->text, "Livello 4");
  EXPECT_EQ(ed.em().livello, 4);

  // The character stands still in the editor from 2 s on.
  auto* player = ed.em().gm->player->getComponent<actors::Player>();
  // 1.9 s and then 2.1 s in all, so the moment of switching off is caught from both sides.
  ed.sim->wait(1.9);
  EXPECT_TRUE(player->enabled());
  ed.sim->wait(0.2);
  EXPECT_FALSE(player->enabled());
}

TEST(EditorScene, TheLevelNumberFollowsItsField) {
  Editor ed;
  ed.type("lblLivello", "12");
  EXPECT_EQ(ed.em().lblLevelSelect->text, "Livello 12");
  EXPECT_EQ(ed.em().livello, 12);
  ed.type("lblLivello", "1x");
  EXPECT_EQ(ed.em().lblLevelSelect->text, "Livello 1x") << "the caption shows what was typed";
  EXPECT_EQ(ed.em().livello, 12) << "a number that does not read keeps the last one";
  ed.type("lblLivello", "");
  // An empty field counts as 0, unlike "1x", which leaves the last number in place.
  EXPECT_EQ(ed.em().livello, 0);
}

// Each member of the record gets a value that differs from the empty one, so a member left out or
// swapped with another shows up.
TEST(EditorScene, PrintsTheWorkedTwoByTwoExampleWithItsMembersInOrder) {
  Editor ed(4);
  ed.markStartAndGoal();
  ed.select({2});
  ed.press("btnBunny");
  ed.select({3});
  // Setting a value replaces the tile's whole code, here R-1-10 by V-3. The arrow is held apart
  // from the code, so it could be placed before or after.
  ed.type("lblSetValore", "3");
  ed.press("btnSetValue");
  ed.press("btnSoloDx");
  ed.press("btnDeselect");
  ed.toggle("toggleLuceGenerale", false);
  ed.toggle("togglePowerKill", true);
  ed.toggle("togglePowerTimer", true);
  ed.toggle("togglePowerLuce", false);
  ed.toggle("togglePowerPeso", false);
  ed.type("lblSetBonusDiff", "20");
  ed.type("lblTimeToMove", "7");

  const std::string out = ed.print();
  // The ordered kind of JSON keeps the members as they were written; the plain kind would sort
  // them by name and hide a wrong order.
  const auto j = nlohmann::ordered_json::parse(out);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"level", "dimensione", "piastrelle", "bonusDifficolta", "nemici", "extra",
                                            "timeToMove", "powerUP"}));
  // The arrow's prefix is written in front of the code, F-DX- and V-3. The bunny on tile 2 leaves
  // no trace here, as enemies have a member of their own.
  EXPECT_EQ(j["piastrelle"], "S-V-0,D-V-5,R-1-10,F-DX-V-3");
  EXPECT_EQ(j["nemici"], "B-2");
  // The flag stands for the general light switched off.
  EXPECT_EQ(j["extra"], "LOFF");
  // Only the power-ups switched on are listed, joined by a dash.
  EXPECT_EQ(j["powerUP"], "PK-PT");
  EXPECT_EQ(j["level"], 4);
  EXPECT_EQ(j["dimensione"], 4);
  EXPECT_EQ(out.find('\n'), std::string::npos) << "one line";

  // The record reads back through the level reader into the same record.
  const auto read = levels::JSLevelFileReader::parseLine(out);
  ASSERT_TRUE(read.level) << read.error;
  // Compares whole records, so the time typed as 7 and the bonus are covered too.
  EXPECT_EQ(*read.level, levels::JSLevel(4, 4, "S-V-0,D-V-5,R-1-10,F-DX-V-3", 20, 7.f, "B-2", "LOFF", "PK-PT"));
}

TEST(EditorScene, ThePrintedRecordBuildsTheBoardTheEditorShowed) {
  // 3x3: a start with an arrow forward, a hole, a heavy tile, an elephant, the destination.
  Editor ed(9);
  ed.select({0});
  ed.press("btnSetStart");
  ed.press("btnSoloSu");
  ed.select({4});
  ed.press("btnSetNulla");
  ed.select({2});
  ed.type("lblSetValore", "12");
  ed.press("btnSetValue");
  ed.select({7});
  ed.press("btnEllephant");
  ed.select({8});
  // The value goes in before the mark, because setting a value replaces the code and would wipe
  // out a D- already there.
  ed.type("lblSetValore", "3");
  ed.press("btnSetValue");
  ed.press("btnSetDest");
  ed.press("btnDeselect");
  ed.type("lblSetBonusDiff", "30");
  const std::string record = ed.print();
  // A refused print puts a plain sentence in the output, so the opening brace tells a record from
  // a refusal.
  ASSERT_EQ(record.front(), '{') << record;

  scenes::SimOptions o;
  o.levelsText = record;
  // Picks the level by its place in the text. The record itself carries the number 4, which the
  // editor proposed, but it is the only line.
  o.level = 1;
  scenes::MatchSimulation game(o);
  std::string error;
  ASSERT_TRUE(game.load(error)) << error;
  game.wait(3.4);  // the elephant has dropped onto its tile
  levels::GameManager& gm = *game.gameManager();
  ASSERT_EQ(gm.listPiastrelle.size(), 9u);
  EXPECT_TRUE(gm.piastrellaAt(0)->isPartenza);
  EXPECT_EQ(gm.piastrellaAt(0)->forzaDirezione, levels::VICINI::AVANTI);
  // A hole stays in the list as an inactive tile, so the count is still 9 and the later tiles keep
  // their numbers.
  EXPECT_FALSE(gm.piastrellaAt(4)->gameObject().activeSelf()) << "the hole";
  EXPECT_EQ(gm.piastrellaAt(2)->pesoPiastrella, 12);
  EXPECT_TRUE(gm.piastrellaAt(8)->isDestinazione);
  EXPECT_EQ(gm.piastrellaAt(8)->pesoPiastrella, 3);
  // R-1-10 draws from 1 to 9, the upper bound left out. Tile 1 is the default V-5 and fits the
  // same range.
  for (int i : {1, 3, 5, 6, 7}) {
    EXPECT_GE(gm.piastrellaAt(i)->pesoPiastrella, 1) << i;
    EXPECT_LE(gm.piastrellaAt(i)->pesoPiastrella, 9) << i;
  }
  ASSERT_EQ(game.player()->lstEnemy.size(), 1u);
  EXPECT_EQ(game.player()->lstEnemy[0]->name(), "Elephant");
  const auto report = game.report();
  EXPECT_EQ(report["enemies"][0]["tile"], 7);
}

// The level uses all four arrows, a hole, random and fixed weights and three enemies, so the round
// trip passes through each kind of code the board can hold.
TEST(EditorScene, AnOpenedLevelPrintsBackTheSameRecord) {
  // Print, read back into the editor, print again: the same board and the same line.
  const std::string record =
      levels::JSLevel(1, 9, "F-S-S-V-0,V-4,N-0,R-2-6,F-G-V-1,D-V-5,V-2,F-SX-R-1-3,F-DX-V-9", 25, 0.f, "Z-4,E-6,B-1", "",
                      "PL-PP")
          .toJson();
  // The editor starts with 16 tiles and the level has 9, so opening it must rebuild the board and
  // not just fill it in.
  Editor ed(16, record);
  ed.type("lblApriLivello", "1");
  ed.press("btnApri");
  ed.sim->wait(0.1);
  ASSERT_EQ(ed.em().gm->listPiastrelle.size(), 9u);
  EXPECT_EQ(ed.code(0), "S-V-0");
  // In F-S-S-V-0 the first S belongs to the arrow and the second is the start mark. The reader has
  // to take the arrow off first: F-S- on one side, S-V-0 on the other.
  EXPECT_EQ(ed.tile(0).strForzaDirezione, "F-S-");
  EXPECT_EQ(ed.code(7), "R-1-3");
  EXPECT_EQ(ed.tile(7).strForzaDirezione, "F-SX-");
  EXPECT_EQ(ed.tile(4).strEnemy, "Z-4");
  EXPECT_EQ(ed.em().lblSetBonusDiff->text(), "25");
  EXPECT_EQ(ed.em().lblLivello->text(), "1");
  // The enemies' order is the board's, as the print writes it.
  const auto printed = levels::JSLevelFileReader::parseLine(ed.print());
  ASSERT_TRUE(printed.level);
  EXPECT_EQ(printed.level->piastrelle, "F-S-S-V-0,V-4,N-0,R-2-6,F-G-V-1,D-V-5,V-2,F-SX-R-1-3,F-DX-V-9");
  // Given as Z-4,E-6,B-1 and printed by tile number: 1, 4, 6. The record is the same in meaning
  // though its text differs here.
  EXPECT_EQ(printed.level->nemici, "B-1,Z-4,E-6");
  EXPECT_EQ(printed.level->powerUP, "PL-PP");
  EXPECT_EQ(printed.level->bonusDifficolta, 25.f);
  EXPECT_EQ(printed.level->extra, "");
}

// The bonus is checked before anything else, and the destination before the start. Cases with
// several things missing show this order, since one refusal is given at a time.
TEST(EditorScene, ThePrintRefusesWithTheFirstMissingThing) {
  struct Case {
    const char* what;
    const char* bonus;
    const char* level;
    bool start, goal;
    const char* expected;  // nullptr: a record
  };
  const Case cases[] = {
      {"bonus 0, even when complete", "0", "5", true, true, "NESSUN BONUS DIFFICOLTA' IMPOSTATO"},
      {"bonus 0 before a missing number", "0", "", false, false, "NESSUN BONUS DIFFICOLTA' IMPOSTATO"},
      {"bonus 00 passes the check on the text", "00", "5", true, true, nullptr},
      {"no level number", "20", "", true, true, "NUMERO LIVELLO MANCANTE"},
      {"no destination", "20", "5", true, false, "DESTINAZIONE MANCANTE"},
      {"no start", "20", "5", false, true, "PARTENZA MANCANTE"},
      {"nothing marked: the destination is asked for first", "20", "5", false, false, "DESTINAZIONE MANCANTE"},
  };
  for (const Case& c : cases) {
    Editor ed(4);
    if (c.start) {
      ed.select({0});
      ed.press("btnSetStart");
    }
    if (c.goal) {
      ed.select({1});
      ed.press("btnSetDest");
    }
    ed.type("lblSetBonusDiff", c.bonus);
    ed.type("lblLivello", c.level);
    const std::string out = ed.print();
    if (c.expected) {
      EXPECT_EQ(out, c.expected) << c.what;
    } else {
      const auto read = levels::JSLevelFileReader::parseLine(out);
      ASSERT_TRUE(read.level) << c.what << ": " << out;
      // Of the cases that print, the bonus is "00": it differs from the text "0", so it passes the
      // check, and is then read as the number 0.
      EXPECT_EQ(read.level->bonusDifficolta, 0.f) << c.what;
    }
  }
}

TEST(EditorScene, ABonusOrTimeThatIsNoWholeNumberStopsThePrintSilently) {
  // In each pair one field cannot be read as a whole number; an empty field counts as unreadable
  // too.
  for (const auto& [bonus, time] : std::vector<std::pair<std::string, std::string>>{{"x", "0"}, {"", "0"}, {"20", ""},
                                                                                    {"20", "1.5"}}) {
    Editor ed(4);
    ed.markStartAndGoal();
    ed.type("lblSetBonusDiff", "20");
    // A good print comes first so the output holds a known text. Finding the same text after the
    // bad print proves that neither a record nor a message was written.
    const std::string first = ed.print();
    ASSERT_EQ(first.front(), '{');
    ed.type("lblSetBonusDiff", bonus);
    ed.type("lblTimeToMove", time);
    EXPECT_EQ(ed.print(), first) << "bonus \"" << bonus << "\" time \"" << time << "\": the output keeps its text";
  }
}

// A general light that is on writes nothing in extra; it is the off state that leaves a flag.
TEST(EditorScene, NoEnemyNoFlagNoPowerUpPrintsEmptyTexts) {
  Editor ed(4);
  ed.markStartAndGoal();
  for (const char* t : {"togglePowerKill", "togglePowerLuce", "togglePowerTimer", "togglePowerPeso"}) ed.toggle(t, false);
  ed.toggle("toggleLuceGenerale", true);
  const auto j = nlohmann::json::parse(ed.print());
  EXPECT_EQ(j["nemici"], "");
  EXPECT_EQ(j["extra"], "");
  EXPECT_EQ(j["powerUP"], "");
}

// A refused count must leave the board and its edits alone, while an accepted one starts from a
// fresh default board.
TEST(EditorScene, RebuildsOnlyWithASquareTileCount) {
  struct Case {
    const char* text;
    bool accepted;
  };
  for (const Case c : {Case{"16", true}, Case{"25", true}, Case{"36", true}, Case{"15", false}, Case{"17", false},
                       Case{"3", false}}) {
    Editor ed(16);
    ed.select({4});
    // A hole on tile 4 serves as the marker: it is gone after a rebuild and still there after a
    // refusal.
    ed.press("btnSetNulla");
    ed.type("lblDimensione", c.text);
    ed.press("btnRigenera");
    // The rebuild is not finished when the press returns, so the scene is given time to run before
    // the new board is read.
    ed.sim->wait(0.1);
    const int n = std::stoi(c.text);
    if (c.accepted) {
      EXPECT_EQ(ed.sim->world().globals<progress::StaticValue>().nPiastrelle, n) << c.text;
      EXPECT_EQ(ed.em().gm->listPiastrelle.size(), static_cast<std::size_t>(n)) << c.text;
      EXPECT_EQ(ed.code(4), "R-1-10") << c.text << ": the edits of the old board are gone";
      EXPECT_EQ(ed.em().lblNPiastrelle->text(), c.text) << "the field shows the board's count";
    } else {
      EXPECT_EQ(ed.sim->output(), std::string("IL NUMERO DI PIASTRELLE ") + c.text + " NON E' UN QUADRATO");
      EXPECT_EQ(ed.em().gm->listPiastrelle.size(), 16u) << c.text;
      EXPECT_EQ(ed.code(4), "N-0") << c.text << ": the board stays as it was";
    }
  }
  // 0 is a square, but no board: the editor says why and a square count brings a board back.
  {
    // Zero passes the square check, so it is not refused with the message for 15 or 17. The board
    // is emptied and the status line gives the reason instead.
    Editor ed(16);
    ed.type("lblDimensione", "0");
    ed.press("btnRigenera");
    ed.sim->wait(0.1);
    EXPECT_TRUE(ed.em().gm->listPiastrelle.empty());
    EXPECT_EQ(ed.em().lblEsito->text.rfind("NO BOARD: ", 0), 0u) << ed.em().lblEsito->text;
    ed.type("lblDimensione", "9");
    ed.press("btnRigenera");
    ed.sim->wait(0.1);
    EXPECT_EQ(ed.em().gm->listPiastrelle.size(), 9u);
  }
  // A text that is no number changes nothing, not even the output.
  Editor ed(16);
  ed.type("lblDimensione", "sixteen");
  ed.press("btnRigenera");
  // The editor is a fresh one, so an empty output means nothing has been written since it opened.
  EXPECT_EQ(ed.sim->output(), "");
  EXPECT_EQ(ed.sim->world().activeSceneName(), "p1Editor");
  EXPECT_EQ(ed.em().gm->listPiastrelle.size(), 16u);
}

// The start and destination buttons add to the front of the code and do not look at what is there,
// so marks pile up: V-5, S-V-5, S-S-V-5, D-S-S-V-5. Value, random, typed code and hole replace the
// whole code.
TEST(EditorScene, StartAndDestinationPrefixStackTheOthersReplace) {
  Editor ed(4);
  ed.select({2});
  ed.type("lblSetValore", "5");
  ed.press("btnSetValue");
  EXPECT_EQ(ed.code(2), "V-5");
  ed.press("btnSetStart");
  ed.press("btnSetStart");
  EXPECT_EQ(ed.code(2), "S-S-V-5");
  ed.press("btnSetDest");
  EXPECT_EQ(ed.code(2), "D-S-S-V-5");
  EXPECT_EQ(ed.tile(2).p->lblPesoPiastrella->text, "D-S-S-V-5") << "the label shows the code";
  ed.type("lblRandFrom", "2");
  ed.type("lblRandTo", "7");
  ed.press("btnSetRandom");
  EXPECT_EQ(ed.code(2), "R-2-7");
  ed.type("lblSet", "Q-anything");
  ed.press("btnSet");
  EXPECT_EQ(ed.code(2), "Q-anything") << "a typed code is taken as typed";
  ed.press("btnSetNulla");
  EXPECT_EQ(ed.code(2), "N-0");
  // Only the selected tile changed; a press with nothing selected changes nothing.
  EXPECT_EQ(ed.code(3), "R-1-10");
  ed.press("btnDeselect");
  ed.press("btnSetStart");
  ed.press("btnBunny");
  ed.press("btnSoloSu");
  for (int i = 0; i < 4; ++i) {
    // The presses above had no selection to act on, so tiles 0, 1 and 3 still hold the default
    // codes and tile 2 its last edit.
    EXPECT_EQ(ed.code(i), i == 0 ? "V-0" : i == 1 ? "V-5" : i == 2 ? "N-0" : "R-1-10") << i;
    EXPECT_EQ(ed.tile(i).strEnemy, "") << i;
    EXPECT_EQ(ed.tile(i).strForzaDirezione, "") << i;
  }
  // The stacked prefixes are printed as the tile holds them.
  ed.select({0});
  ed.press("btnSetStart");
  ed.press("btnSetStart");
  ed.select({1});
  ed.press("btnSetDest");
  ed.type("lblSetBonusDiff", "10");
  EXPECT_EQ(nlohmann::json::parse(ed.print())["piastrelle"], "S-S-V-0,D-V-5,N-0,R-1-10");
}

// With an enemy on the tile, a press of either button removes it and does nothing more. Changing
// one enemy for another therefore takes two presses.
TEST(EditorScene, AnyEnemyButtonTakesOffAnyEnemyAndPlacesNone) {
  Editor ed(4);
  ed.select({2});
  ed.press("btnBunny");
  EXPECT_EQ(ed.tile(2).strEnemy, "B-2");
  ASSERT_TRUE(ed.tile(2).e);
  // Measured from the tile's centre, so the check does not depend on where the tile lies. The
  // tolerance of 0.5 leaves room for the fall that has already begun.
  const engine::Vec3 above = ed.tile(2).e->position() - ed.tile(2).p->centro();
  EXPECT_NEAR(above.y, 5.f, 0.5f) << "placed 5 above the tile, then it falls";
  ed.press("btnZoe");
  EXPECT_EQ(ed.tile(2).strEnemy, "");
  EXPECT_FALSE(ed.tile(2).e);
  // Both names are counted, so neither a bunny left behind nor a Zoe placed too early goes
  // unnoticed.
  EXPECT_EQ(ed.objectsNamed("Bunny") + ed.objectsNamed("Zoe"), 0) << "removed, and no Zoe in its place";
  ed.press("btnZoe");
  EXPECT_EQ(ed.tile(2).strEnemy, "Z-2");
  EXPECT_EQ(ed.objectsNamed("Zoe"), 1);
}

TEST(EditorScene, TakingAnElephantOffLeavesItsTileInPlace) {
  Editor ed(4);
  ed.select({3});
  ed.press("btnEllephant");
  ed.sim->wait(2.0);  // it has landed on the tile
  ASSERT_TRUE(ed.tile(3).p->occupata);
  ed.press("btnEllephant");
  // Long enough for a falling tile to have gone, so a tile set off by mistake would be missing
  // below.
  ed.sim->wait(4.0);
  ASSERT_NE(ed.sim->tile(3), nullptr) << "an elephant leaving makes a tile fall; taking it off must not";
  EXPECT_FALSE(ed.tile(3).p->occupata);
}

// The arrow starts 0.75 from the tile's centre on the side opposite to its motion and 0.15 above
// it: forward moves along +z, so it starts at z -0.75. The rotations are radians, in quarter
// turns: half a turn, none, a quarter and three quarters.
TEST(EditorScene, DirectionButtonsPlaceTheArrowAndAnyOfThemRemovesIt) {
  struct Case {
    const char* button;
    const char* code;
    engine::Vec3 velocity;
    float rotation;
    engine::Vec3 offset;
  };
  const Case cases[] = {
      {"btnSoloSu", "F-S-", {0.f, 0.f, 0.6f}, 3.1415927f, {0.f, 0.15f, -0.75f}},
      {"btnSoloGiu", "F-G-", {0.f, 0.f, -0.6f}, 0.f, {0.f, 0.15f, 0.75f}},
      {"btnSoloSx", "F-SX-", {-0.6f, 0.f, 0.f}, 1.5707964f, {0.75f, 0.15f, 0.f}},
      {"btnSoloDx", "F-DX-", {0.6f, 0.f, 0.f}, 4.712389f, {-0.75f, 0.15f, 0.f}},
  };
  for (const Case& c : cases) {
    Editor ed(4);
    ed.select({3});
    ed.press(c.button);
    EXPECT_EQ(ed.tile(3).strForzaDirezione, c.code);
    engine::GameObject* arrow = ed.tile(3).partFrecciaInst.get();
    ASSERT_NE(arrow, nullptr) << c.button;
    EXPECT_EQ(arrow->position() - ed.tile(3).p->centro(), c.offset) << c.button;
    auto* ps = arrow->getComponentInChildren<engine::ParticleSystem>(true);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->velocityOverLifetime, c.velocity) << c.button;
    EXPECT_FLOAT_EQ(ps->startRotation, c.rotation) << c.button;
    // Another direction only takes the arrow away; the next press places the new one.
    const char* other = std::string(c.button) == "btnSoloSu" ? "btnSoloDx" : "btnSoloSu";
    ed.press(other);
    EXPECT_EQ(ed.tile(3).strForzaDirezione, "") << c.button;
    EXPECT_FALSE(ed.tile(3).partFrecciaInst);
    EXPECT_EQ(ed.objectsNamed("FrecciaPart"), 0) << c.button;
    ed.press(other);
    EXPECT_NE(ed.tile(3).strForzaDirezione, "");
  }
}

// On this 4x4 board forward is one index up and right is four, so from tile 5 S gives 6, G gives
// 4, SX gives 1 and DX gives 9. Each token is taken from the tiles selected at the press, which is
// why S-S ends at 6 and not at 7.
TEST(EditorScene, SelectPlusSelectsTheListedNeighboursAQuarterSecondLater) {
  struct Case {
    const char* list;
    std::vector<int> selected;  // from tile 5 of the 4x4 board (row 1, column 1)
  };
  const Case cases[] = {
      {"S-S", {5, 6}},          // forward once, not two tiles ahead
      {"S-G-SX-DX", {1, 4, 5, 6, 9}},
      {"DX", {5, 9}},
      {"X-DX", {5, 9}},        // an unknown token is skipped
  };
  for (const Case& c : cases) {
    Editor ed(16);
    ed.sim->wait(1.1);  // the tiles have found their neighbours
    ed.select({5});
    ed.type("lblSelectDirezione", c.list);
    ed.press("btnSelectPlus");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ed.tile(i).pAttiva(), i == 5) << c.list << ": not yet, tile " << i;
    // Just past the quarter second after which the neighbours are selected.
    ed.sim->wait(0.3);
    std::vector<int> now;
    for (int i = 0; i < 16; ++i)
      if (ed.tile(i).pAttiva()) now.push_back(i);
    EXPECT_EQ(now, c.selected) << c.list;
  }
  // A second press grows the selection one more step.
  Editor ed(16);
  ed.sim->wait(1.1);
  ed.select({4});
  ed.type("lblSelectDirezione", "S");
  ed.press("btnSelectPlus");
  ed.sim->wait(0.3);
  ed.press("btnSelectPlus");
  ed.sim->wait(0.3);
  // From tile 4 the first press adds 5 and the second adds 6. Tile 7 is checked to show that the
  // growth stops after two steps.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(ed.tile(i).pAttiva(), i <= 6) << i;
}

// The first letter chooses the colour. For V the green and blue parts fit 1 - weight / 15: weight
// 0 gives white and 15 gives red. For R-1-10 the middle of the range counts: 5.5 / 15 is 0.36667,
// leaving 0.63333. A marked tile ignores its weight, so S-V-0 is blue while V-0 is white.
TEST(EditorScene, SelectedTilesAreGreenAndDeselectedOnesTakeTheColourOfTheirCode) {
  struct Case {
    const char* code;
    float r, g, b;
  };
  const Case cases[] = {
      {"V-0", 1.f, 1.f, 1.f},           {"V-15", 1.f, 0.f, 0.f},
      {"R-1-10", 1.f, 0.63333f, 0.63333f}, {"N-0", 0.5f, 0.5f, 0.5f},
      {"D-V-5", 1.f, 0.92156863f, 0.015686275f}, {"S-V-0", 0.f, 0.f, 1.f},
  };
  for (const Case& c : cases) {
    Editor ed(4);
    ed.select({2});
    expectColor(ed.color(2), 0.f, 1.f, 0.f, std::string(c.code) + " selected");
    ed.type("lblSet", c.code);
    ed.press("btnSet");
    ed.press("btnDeselect");
    expectColor(ed.color(2), c.r, c.g, c.b, c.code);
  }
  // A code that cannot be read as numbers, or of another first letter, keeps the colour it had.
  for (const char* code : {"V-x", "R-1", "Q-3"}) {
    Editor ed(4);
    ed.select({2});
    ed.type("lblSet", "V-15");
    ed.press("btnSet");
    ed.press("btnDeselect");
    // Selecting again paints the tile green, and that is the colour it then keeps. The red it had
    // as V-15 does not come back, because the unreadable code gives no new colour.
    ed.sim->pressTile(2);
    ed.type("lblSet", code);
    ed.press("btnSet");
    ed.press("btnDeselect");
    expectColor(ed.color(2), 0.f, 1.f, 0.f, code);
  }
}

TEST(EditorScene, SelectingCopiesTheLabelIntoTheCodeFieldAndTheLastOneStays) {
  Editor ed(4);
  ed.select({2});
  ed.type("lblSetValore", "8");
  ed.press("btnSetValue");
  ed.select({3});
  ed.type("lblSetValore", "6");
  ed.press("btnSetValue");
  // Clears the selection, so the next two presses both select: tile 2 shows V-8, then tile 3 shows
  // V-6, and the field holds the later one.
  ed.select({});
  ed.sim->pressTile(2);
  ed.sim->pressTile(3);
  EXPECT_EQ(ed.sim->world().find("lblSet")->getComponent<engine::ui::InputField>()->text(), "V-6");
  // The pointer on a selected tile deselects it.
  ed.sim->pressTile(3);
  EXPECT_FALSE(ed.tile(3).pAttiva());
  EXPECT_TRUE(ed.tile(2).pAttiva());
  // A disabled editing side ignores the pointer.
  ed.tile(3).setEnabled(false);
  ed.sim->pressTile(3);
  EXPECT_FALSE(ed.tile(3).pAttiva());
}

TEST(EditorScene, KeyLShowsEveryTilesCode) {
  Editor ed(4);
  // Gives the board setup time to write its weights on the labels, so the check below starts from
  // a label that is not yet the code.
  ed.sim->wait(0.1);
  const std::string weight = ed.tile(2).p->lblPesoPiastrella->text;
  EXPECT_NE(weight, "R-1-10") << "the board setup shows weights";
  ed.sim->pressKey('L');
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ed.tile(i).p->lblPesoPiastrella->text, ed.code(i)) << i;
}

// Tile 2 is left selected on purpose, so the report shows a green selected tile beside tile 0,
// which is deselected and has the blue of a start.
TEST(EditorScene, TheReportHoldsTheOutputAndEveryTile) {
  Editor ed(4);
  ed.markStartAndGoal();
  ed.select({2});
  ed.press("btnBunny");
  ed.type("lblSetBonusDiff", "20");
  const std::string out = ed.print();
  const auto r = ed.sim->report();
  EXPECT_EQ(r["scene"], "p1Editor");
  EXPECT_EQ(r["output"], out);
  ASSERT_EQ(r["tiles"].size(), 4u);
  EXPECT_EQ(r["tiles"][0]["code"], "S-V-0");
  EXPECT_EQ(r["tiles"][2]["enemy"], "B-2");
  EXPECT_EQ(r["tiles"][2]["selected"], true);
  EXPECT_EQ(r["tiles"][2]["color"], nlohmann::ordered_json({0.f, 1.f, 0.f, 1.f}));
  EXPECT_EQ(r["tiles"][0]["color"], nlohmann::ordered_json({0.f, 0.f, 1.f, 1.f}));
}

}  // namespace
