// What the editor offers a level designer beyond printing: the live figures of the board, where a
// record goes into the levels text, and trying the board in the play scene and coming back.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editor/EditorManager.h"
#include "editor/EditorPiastrella.h"
#include "editor/TestoLivelli.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardModel.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "progress/StaticValue.h"
#include "scenes/EditorSimulation.h"

namespace {

using levels::JSLevel;

// Drives one headless editor by the names of its buttons and fields. A test builds its own
// instance, so no edit carries over from one case to the next.
struct Editor {
  std::unique_ptr<scenes::EditorSimulation> sim;
  explicit Editor(int tiles, std::string levels = "") {
    scenes::EditorSimOptions o;
    o.levelsText = std::move(levels);
    o.tiles = tiles;
    sim = std::make_unique<scenes::EditorSimulation>(std::move(o));
    std::string error;
    // A fatal assertion cannot be used in a constructor, because it returns a value-less failure.
    // The failure is recorded here and the test body still runs, so this message is the one to
    // read first when later lines fail too.
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  // The manager is asked for on every call and not kept, so a test that leaves the editor scene
  // and comes back reads the one in place then.
  editor::EditorManager& em() { return *sim->manager(); }
  void press(const std::string& n) { EXPECT_TRUE(sim->press(n)) << n; }
  void type(const std::string& n, const std::string& t) { EXPECT_TRUE(sim->type(n, t)) << n; }
  // The order matters. Deselecting first leaves this tile alone in the selection that btnSet
  // changes, and the code is typed after the tile is pressed because selecting a tile writes its
  // label into lblSet. The last deselect keeps this tile out of whatever the test selects next.
  void setCode(int tile, const std::string& code) {
    press("btnDeselect");
    sim->pressTile(tile);
    type("lblSet", code);
    press("btnSet");
    press("btnDeselect");
  }
  std::string status() { return em().lblEsito->text; }
  // The short wait lets the scene run after an edit before its label is read.
  std::string figures() {
    sim->wait(0.05);
    return em().lblStatistiche->text;
  }
};

// A record replaces the line of its own number, or is appended when its number is one past the
// last. With two lines, 1 to 3 are accepted and 0 and 4 refused; an empty text counts as no lines,
// so 1 is accepted and 2 refused.
TEST(EditorLevelsText, PutsTheRecordAtItsNumber) {
  const std::string a = JSLevel(1, 4, "S-V-0,D-V-1,V-1,V-1", 10, 0.f, "", "", "").toJson();
  const std::string b = JSLevel(2, 4, "S-V-0,D-V-2,V-1,V-1", 10, 0.f, "", "", "").toJson();
  // Nine tiles against the four of a and b, so a replaced line cannot be mistaken for the one it
  // replaced.
  auto rec = [](int level) { return JSLevel(level, 9, "S-V-0,D-V-5,V-1,V-1,V-1,V-1,V-1,V-1,V-1", 20, 0.f, "", "", ""); };
  struct Case {
    std::string text;
    int level;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {a + "\n" + b, 3, a + "\n" + b + "\n" + rec(3).toJson()},
      {a + "\n" + b, 2, a + "\n" + rec(2).toJson()},
      {a + "\n" + b, 1, rec(1).toJson() + "\n" + b},
      {"", 1, rec(1).toJson()},
      {a + "\n" + b, 4, std::nullopt},
      {a + "\n" + b, 0, std::nullopt},
      {"", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto out = editor::testoConRecord(c.text, rec(c.level), why);
    EXPECT_EQ(out, c.expected) << "level " << c.level << " into " << c.text.size() << " characters";
    if (!c.expected) {
      EXPECT_NE(why, "");
    }
  }
}

// The expected numbers come from the game's own energy and star functions, so the test checks that
// the editor agrees with the game. The sentence is compared whole, which makes its wording part of
// the test.
TEST(EditorFigures, FollowTheBoardAsItChanges) {
  Editor ed(4);
  ed.type("lblSetBonusDiff", "20");
  ed.setCode(0, "S-V-0");
  ed.setCode(3, "D-V-5");
  ed.setCode(1, "R-1-10");  // the default board's destination had weight 5
  // Tiles 1 and 2 are random 1 to 9: every match costs between 1 + 5 and 9 + 5.
  const std::int32_t eLight = *levels::startingEnergy(6, levels::energyMultiplier(20.f));
  const std::int32_t eHeavy = *levels::startingEnergy(14, levels::energyMultiplier(20.f));
  const auto tLight = levels::starThresholds(eLight, 6), tHeavy = levels::starThresholds(eHeavy, 14);
  EXPECT_EQ(ed.figures(), "Cheapest cost 6 to 14, starting energy " + std::to_string(eLight) + " to " +
                              std::to_string(eHeavy) + "; 3 stars from " + std::to_string(tLight.t3) + " to " +
                              std::to_string(tHeavy.t3) + " left, 2 stars from " + std::to_string(tLight.t2) + " to " +
                              std::to_string(tHeavy.t2) + " left");
  // A fixed way: one number each.
  ed.setCode(1, "V-2");
  // The two ways now cost 2 + 5 = 7 and 4 + 5 = 9. The cheaper one counts, and with nothing random
  // left the ranges shrink to single numbers.
  ed.setCode(2, "V-4");
  const std::int32_t e = *levels::startingEnergy(7, levels::energyMultiplier(20.f));
  const auto t = levels::starThresholds(e, 7);
  EXPECT_EQ(ed.figures(), "Cheapest cost 7, starting energy " + std::to_string(e) + "; 3 stars from " +
                              std::to_string(t.t3) + " left, 2 stars from " + std::to_string(t.t2) + " left");
  // The bonus counts at once.
  ed.type("lblSetBonusDiff", "50");
  // The multiplier is written out here instead of being asked of energyMultiplier, so this also
  // pins how a bonus is read: 50 means 1.5 times.
  EXPECT_NE(ed.figures().find("starting energy " + std::to_string(*levels::startingEnergy(7, 1.5f))), std::string::npos);
}

// The default board carries no start or destination mark, so the marks on a board are exactly
// those its case sets.
TEST(EditorFigures, SayWhyThereAreNone) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> codes;
    const char* said;
  };
  const Case cases[] = {
      {"the start's arrow points off the board", {{0, "S-V-0"}, {3, "D-V-5"}}, "The destination cannot be reached"},
      {"no start", {{3, "D-V-5"}}, "No start"},
      {"no destination", {{0, "S-V-0"}}, "No destination"},
      {"two starts", {{0, "S-V-0"}, {1, "S-V-0"}, {3, "D-V-5"}}, "2 starts"},
  };
  for (const Case& c : cases) {
    Editor ed(4);
    ed.type("lblSetBonusDiff", "20");
    for (const auto& [tile, code] : c.codes) ed.setCode(tile, code);
    // The description doubles as a switch: the case whose text holds "arrow" gets the extra press.
    // Rewording it without that word would leave the board passable and fail the case.
    if (std::string(c.what).find("arrow") != std::string::npos) {
      ed.sim->pressTile(0);
      // Tile 0 lies on the edge, so an arrow pointing back leads off the board and the start has
      // no way out.
      ed.press("btnSoloGiu");
    }
    // A search backwards from position 0 can match at the very start alone, so this asks whether
    // the text begins with the expected words.
    EXPECT_EQ(ed.figures().rfind(c.said, 0), 0u) << c.what << ": " << ed.figures();
  }
  Editor ed(4);
  ed.type("lblTimeToMove", "soon");
  EXPECT_EQ(ed.figures(), "Type whole numbers for the bonus and the time to see the figures");
}

// Goes to the play scene and back twice, once by the button and once by the match's own way out.
// The record printed before leaving is the reference for both the match and the restored editor.
TEST(EditorPlay, PlaysTheBoardAndComesBackWithTheEditsKept) {
  Editor ed(4);
  ed.setCode(0, "S-V-0");
  ed.setCode(3, "D-V-5");
  ed.setCode(1, "V-7");
  ed.sim->pressTile(2);
  ed.press("btnBunny");
  ed.press("btnDeselect");
  ed.type("lblSetBonusDiff", "20");
  ed.type("lblLivello", "9");
  // The toggle starts on, so this press turns it off. That gives the return a state that differs
  // from a fresh editor's.
  ed.press("togglePowerPeso");
  ed.sim->pressKey('P');
  const std::string printed = ed.sim->output();

  ed.press("btnProva");
  ed.sim->wait(0.1);
  // The world stays the same object across scene changes, so this reference holds to the end of
  // the test. Components found through it belong to the scene then active and are looked up again
  // after each change.
  engine::World& w = ed.sim->world();
  ASSERT_EQ(w.activeSceneName(), "p1");
  const auto& sv = w.globals<progress::StaticValue>();
  ASSERT_TRUE(sv.livelloCaricato);
  EXPECT_EQ(sv.livelloCaricato->toJson(), printed) << "the match plays the printed record";
  auto* gm = w.findComponent<levels::GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->piastrellaAt(1)->pesoPiastrella, 7);
  EXPECT_TRUE(gm->piastrellaAt(3)->isDestinazione);
  // Scene number 2 is the editor.
  EXPECT_EQ(gm->getComponent<match::GameOverManager>()->scenaDiRitorno, 2) << "the way out leads to the editor";

  ed.press("btnBackToEditor");
  ed.sim->wait(0.1);
  ASSERT_EQ(w.activeSceneName(), "p1Editor");
  EXPECT_EQ(ed.sim->tile(0)->codice(), "S-V-0");
  EXPECT_EQ(ed.sim->tile(2)->strEnemy, "B-2");
  EXPECT_EQ(ed.em().lblSetBonusDiff->text(), "20");
  EXPECT_EQ(ed.em().lblLivello->text(), "9");
  EXPECT_FALSE(ed.em().togglePowerPeso->isOn());
  // Printing again compares everything the record holds at once, including the parts not checked
  // one by one above.
  ed.sim->pressKey('P');
  EXPECT_EQ(ed.sim->output(), printed);

  // The end of a trial leads back too: its way out is the editor, not the start scene.
  ed.press("btnProva");
  ed.sim->wait(0.1);
  // Called directly, so the trial need not be played to its end.
  w.findComponent<match::GameOverManager>()->tornaScenaIniziale();
  ed.sim->wait(0.1);
  EXPECT_EQ(w.activeSceneName(), "p1Editor");
}

TEST(EditorPlay, RefusesABoardTheGameWouldRefuse) {
  Editor ed(4);
  // The print refuses a bonus of 0 before it looks at the marks, so a bonus is set to let the
  // missing destination be the answer.
  ed.type("lblSetBonusDiff", "20");
  ed.press("btnProva");
  EXPECT_EQ(ed.status(), "CANNOT PLAY: DESTINAZIONE MANCANTE");
  EXPECT_EQ(ed.sim->output(), "DESTINAZIONE MANCANTE") << "the print's own answer stays in the output";
  ed.setCode(0, "S-V-0");
  ed.setCode(3, "D-V-5");
  // On a 2x2 board tiles 0 and 3 touch only at a corner. With holes at 1 and 2 both ways are cut,
  // although both marks are present and the print's own checks would pass.
  ed.setCode(1, "N-0");
  ed.setCode(2, "N-0");
  ed.press("btnProva");
  EXPECT_NE(ed.status().find("cannot be reached"), std::string::npos) << ed.status();
  EXPECT_EQ(ed.sim->world().activeSceneName(), "p1Editor");
}

// The text holds one level, so 2 is past the end, 0 is before the first and x is no number. All
// three get the same refusal, and the board keeps its tiles.
TEST(EditorOpen, RefusesALevelThatIsNotThere) {
  Editor ed(4, JSLevel(1, 4, "S-V-0,D-V-1,V-1,V-1", 10, 0.f, "", "", "").toJson());
  for (const char* n : {"2", "0", "x"}) {
    ed.type("lblApriLivello", n);
    ed.press("btnApri");
    EXPECT_EQ(ed.status().rfind("NOT OPENED", 0), 0u) << n << ": " << ed.status();
    EXPECT_EQ(ed.em().gm->listPiastrelle.size(), 4u);
  }
}

}  // namespace
