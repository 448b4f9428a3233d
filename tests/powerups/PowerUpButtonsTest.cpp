// The power-up buttons of the play scene: which are shown and where, when they start to answer,
// and what a use costs and reports.

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "actors/Enemy.h"
#include "match/GestTimer.h"
#include "powerups/PowerKillEnemy.h"
#include "powerups/PowerLight.h"
#include "powerups/PowerPeso.h"
#include "powerups/PowerTimeLock.h"
#include "PowerUpMatch.h"

namespace {

using powerups_test::livello;
using powerups_test::PowerUpMatch;

// Inert stands for a prepared button that is shown but carries none of the four power-up
// components.
enum class Kind { TimeLock, Kill, Weight, Light, Inert };

// Tells the kind from the component attached to the button, not from its icon or name, so a wrong
// icon cannot hide a wrong behaviour. The first match wins, which relies on a button carrying a
// single power-up.
Kind kindOf(engine::GameObject& button) {
  if (button.getComponent<powerups::PowerTimeLock>()) return Kind::TimeLock;
  if (button.getComponent<powerups::PowerKillEnemy>()) return Kind::Kill;
  if (button.getComponent<powerups::PowerPeso>()) return Kind::Weight;
  if (button.getComponent<powerups::PowerLight>()) return Kind::Light;
  return Kind::Inert;
}

// Entry i belongs at x = -60 + 80 * (i % 2) and y = -20 + 75 * (i / 2). The fifth entry, i = 4,
// therefore opens a third row at (-60, 130). Repeated codes each get a button of their own.
TEST(PowerUpButtons, TheLevelsListShowsTheButtonsInItsOrderTwoToARow) {
  struct Shown {
    Kind kind;
    engine::Vec2 at;
    const char* icon;  // empty for an inert button
  };
  struct Case {
    const char* list;
    std::vector<Shown> shown;
  } cases[] = {
      {"PT-PK-PP-PL",
       {{Kind::TimeLock, {-60.f, -20.f}, "imgPowerUp/powTimer"},
        {Kind::Kill, {20.f, -20.f}, "imgPowerUp/powKillEnemy"},
        {Kind::Weight, {-60.f, 55.f}, "imgPowerUp/powPeso"},
        {Kind::Light, {20.f, 55.f}, "imgPowerUp/powLuci"}}},
      {"PL", {{Kind::Light, {-60.f, -20.f}, "imgPowerUp/powLuci"}}},
      // An unknown code keeps its place with a button that does nothing.
      {"PK-XX-PT",
       {{Kind::Kill, {-60.f, -20.f}, "imgPowerUp/powKillEnemy"},
        {Kind::Inert, {20.f, -20.f}, ""},
        {Kind::TimeLock, {-60.f, 55.f}, "imgPowerUp/powTimer"}}},
      {"PP-PP-PT-PK-PL",
       {{Kind::Weight, {-60.f, -20.f}, "imgPowerUp/powPeso"},
        {Kind::Weight, {20.f, -20.f}, "imgPowerUp/powPeso"},
        {Kind::TimeLock, {-60.f, 55.f}, "imgPowerUp/powTimer"},
        {Kind::Kill, {20.f, 55.f}, "imgPowerUp/powKillEnemy"},
        {Kind::Light, {-60.f, 130.f}, "imgPowerUp/powLuci"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // The stocks differ and include a 0, since a button must be shown whatever its stock is.
    PowerUpMatch m(livello(c.list), {{"powTimer", 4}, {"powKillEnemy", 1}, {"powPeso", 0}, {"powLuci", 3}});
    m.frame();
    auto& panel = m.panel();
    // Stops the case on a wrong count, because the loop below indexes both lists with the same i.
    // Inert buttons are part of the count.
    ASSERT_EQ(panel.listaPowerUp.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      engine::GameObject& b = m.button(i);
      // Compares addresses: the list must refer to the panel's own children in their order, not to
      // copies or to buttons picked from elsewhere.
      EXPECT_EQ(&b, &panel.gameObject().child(i)) << "the i-th prepared button";
      EXPECT_TRUE(b.activeInHierarchy()) << i;
      EXPECT_EQ(kindOf(b), c.shown[i].kind) << i;
      EXPECT_EQ(b.getComponent<engine::ui::Rect>()->anchoredPosition, c.shown[i].at) << i;
      // An inert button has no icon to compare.
      if (c.shown[i].kind != Kind::Inert) {
        EXPECT_EQ(b.child(0).getComponent<engine::ui::Image>()->sprite, c.shown[i].icon) << i;
      }
    }
    // Every prepared button beyond the list stays hidden: nothing a finger could find.
    for (std::size_t i = c.shown.size(); i < panel.gameObject().childCount(); ++i)
      EXPECT_FALSE(panel.gameObject().child(i).activeInHierarchy()) << i;
    // With an empty list no power-up component may exist anywhere in the scene, not even on a
    // hidden button.
    if (c.shown.empty()) {
      EXPECT_TRUE(m.world().findComponents<powerups::PowerUp>().empty());
    }
  }
}

TEST(PowerUpButtons, EachButtonShowsItsStoredStock) {
  PowerUpMatch m(livello("PT-PK-PP-PL"), {{"powTimer", 4}, {"powKillEnemy", 1}, {"powLuci", 12}});
  m.frame();
  EXPECT_EQ(m.shownStock(0), "4");
  EXPECT_EQ(m.shownStock(1), "1");
  EXPECT_EQ(m.shownStock(2), "0") << "an absent stock reads as 0";
  EXPECT_EQ(m.shownStock(3), "12");
}

TEST(PowerUpButtons, ATapUsesOneUnitOncePerMatchAfterTheFirstTwoSeconds) {
  // With 1 the use empties the stock, with 3 some is left; the two part ways after the reload at
  // the end.
  for (int before : {1, 3}) {
    SCOPED_TRACE(before);
    PowerUpMatch m(livello("PT-PK", "B-4,Z-6"), {{"powKillEnemy", before}});
    // Counts the living enemies by adding each flag as 0 or 1. It reads the player's list anew on
    // every call, so it can be used before and after the strike.
    auto alive = [&m] {
      int n = 0;
      for (auto& e : m.player().lstEnemy) n += e->getComponent<actors::Enemy>()->nemicoInVita;
      return n;
    };
    // Falls between the enemies' drop at 1.5 s and the moment the buttons wake at 2 s, so the kill
    // already has targets and only the waiting time holds it back.
    m.until(1.9);
    ASSERT_EQ(m.player().lstEnemy.size(), 2u) << "the enemies are dropped at 1.5 s";
    EXPECT_FALSE(m.press(1)) << "inert for the first 2 s";
    // Calling the handler skips the button's own interactable check, so this covers the guard
    // inside the power-up as well.
    m.powerUp(1).OnClickBtnUsaPowerUp();  // even a direct call finds no player yet
    EXPECT_EQ(alive(), 2);
    EXPECT_EQ(m.stock("powKillEnemy"), before);
    m.until(2.0);
    ASSERT_TRUE(m.press(1)) << "it answers from 2 s on";
    EXPECT_EQ(alive(), 0);
    EXPECT_EQ(m.stock("powKillEnemy"), before - 1);
    EXPECT_EQ(m.shownStock(1), std::to_string(before - 1));
    ASSERT_EQ(m.analytics().events.size(), 1u);
    const auto& e = m.analytics().events[0];
    EXPECT_EQ(e.name, "UsaPowerUp");
    // The values are read by position and by exact type: std::get throws if the level were sent as
    // text or the power-up as a number.
    ASSERT_EQ(e.values.size(), 2u);
    EXPECT_EQ(e.values[0].first, "tipoPowerUp");
    EXPECT_EQ(std::get<std::string>(e.values[0].second), "powKillEnemy");
    EXPECT_EQ(e.values[1].first, "livello");
    EXPECT_EQ(std::get<int>(e.values[1].second), powerups_test::kLevel);

    // Goes past the match start at 3.5 s, which must not wake a spent button again.
    m.until(4.0);
    EXPECT_FALSE(m.press(1)) << "spent for this match, stock or not";
    EXPECT_EQ(m.stock("powKillEnemy"), before - 1);
    EXPECT_EQ(m.analytics().events.size(), 1u);
    EXPECT_TRUE(m.button(0).getComponent<engine::ui::Button>()->isInteractable()) << "only the pressed button is spent";

    // The play scene loaded again (a retry) makes the buttons new, with the stock as stored.
    m.world().loadScene(1);
    m.frame();
    EXPECT_EQ(m.shownStock(1), std::to_string(before - 1));
    // The two seconds of waiting begin again with the new scene, so the time is measured from the
    // reload.
    m.until(2.1);
    ASSERT_TRUE(m.press(1)) << "a new match, a new button";
    // Starting from 3, the first match leaves 2 and this press leaves 1. Starting from 1, nothing
    // is left, so the press opens the panel and the stock stays at 0 instead of going negative.
    if (before - 1 > 0) {
      EXPECT_EQ(m.stock("powKillEnemy"), before - 2);
    } else {
      EXPECT_EQ(m.stock("powKillEnemy"), 0);
      EXPECT_TRUE(m.buyPanel().aperto()) << "with nothing left it offers the pack";
    }
  }
}

TEST(PowerUpButtons, AUseThatFindsNothingToDoCostsNothing) {
  // Before the match starts at 3.5 s the character has neither the timer nor the board's referee,
  // which the light, the weight and the time lock need; a board without enemies gives the kill
  // nothing to do at any time.
  struct Case {
    const char* list;
    const char* key;
    double at;
  } cases[] = {
      {"PK", "powKillEnemy", 4.0},
      {"PL", "powLuci", 2.5},
      {"PP", "powPeso", 2.5},
      {"PT", "powTimer", 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Two units are stored, so an empty stock cannot be the reason nothing is used, and the board
    // has no enemies.
    PowerUpMatch m(livello(c.list, "", 5.f), {{c.key, 2}});
    m.until(c.at);
    const int weight = m.tile(1)->pesoPiastrella;
    // The button does take the tap; it is the power-up behind it that finds nothing to do.
    EXPECT_TRUE(m.press(0));
    // Waits a second so that a delayed effect or a late charge would be noticed too; the weight,
    // for one, begins only 0.2 s after its press.
    m.until(c.at + 1.0);
    EXPECT_EQ(m.stock(c.key), 2);
    EXPECT_EQ(m.shownStock(0), "2");
    EXPECT_TRUE(m.analytics().events.empty());
    EXPECT_EQ(m.tile(1)->pesoPiastrella, weight);
    // The pointer is tested first because the player may not have a timer yet.
    EXPECT_FALSE(m.player().gestTimer && m.player().gestTimer->tempoInfinito);
    // A use that did nothing must not count as the one use per match.
    EXPECT_TRUE(m.button(0).getComponent<engine::ui::Button>()->isInteractable()) << "still usable";
  }
}

}  // namespace
