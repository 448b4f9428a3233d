// The buy-power-up panel: opened by a power-up button with an empty stock, what it offers, the
// character held still while it is open, and a bought pack reaching the stock and the button.

#include <gtest/gtest.h>

#include "actors/Enemy.h"
#include "engine/Log.h"
#include "engine/ui/UiAnimation.h"
#include "match/GestTimer.h"
#include "progress/GestPanelShowCoins.h"
#include "PowerUpMatch.h"

namespace {

using powerups_test::livello;
using powerups_test::PowerUpMatch;

bool shown(engine::GameObject& o) { return o.activeInHierarchy(); }

// Walks every object instead of asking for a visible one, because the closing test calls this
// while the backdrop is hidden and still needs the object. A missing backdrop throws, so callers
// can use the reference without a null check.
engine::GameObject& backdrop(PowerUpMatch& m) {
  for (auto* o : m.world().allObjects())
    if (o->name() == "imgBackgroundBuyPowerUp") return *o;
  throw std::runtime_error("no backdrop");
}

TEST(BuyPowerUpPanel, AnEmptyStockOpensThePanelForItsPackInsteadOfUsingIt) {
  struct Case {
    const char* list;
    const char* key;
    const char* title;
    const char* size;
    const char* description;
    const char* price;
  } cases[] = {
      {"PT", "powTimer", "TIME LOCK", "x2", "Get all time you need for your moves", "19"},
      {"PK", "powKillEnemy", "ENEMY BLAZE", "x2", "Do take a shock your enemies in one shot", "49"},
      {"PL", "powLuci", "LIGHT ON!", "x2", "Away the darkness. lights the way toward the goal", "39"},
      {"PP", "powPeso", "EASY STEPS", "x2", "The way to the goal is sweeter when it is simpler", "99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // The level has a 5 s move timer and an enemy on tile 4, so a power-up used by mistake would
    // leave a trace. The 140 coins cover even the dearest pack at 99.
    PowerUpMatch m(livello(c.list, "B-4", 5.f), {{c.key, 0}, {"nCoins", 140}});
    // The match starts at 3.5 s. Pressing earlier could leave the board untouched merely because
    // the power-up found nothing to act on.
    m.until(3.6);
    ASSERT_FALSE(shown(m.buyPanelObject()));
    // Tile 1 weighs 7 here; a weight power-up used by mistake would leave it at 3.
    const int weight = m.tile(1)->pesoPiastrella;
    ASSERT_TRUE(m.press(0));
    // Gives the panel time to open, and is also long enough for an unwanted weight change: tile 1
    // would be halved 0.25 s after the press.
    m.sim->wait(0.5);
    EXPECT_TRUE(shown(m.buyPanelObject()));
    EXPECT_TRUE(shown(backdrop(m)));
    EXPECT_EQ(m.buyText("lblTitolo"), c.title);
    EXPECT_EQ(m.buyText("lblxQuantita"), c.size);
    EXPECT_EQ(m.buyText("lblDescrizione"), c.description);
    EXPECT_EQ(m.buyText("lblPrezzo"), c.price);
    // The icon path is the stock key under imgPowerUp/, so the key has to match the sprite's name
    // exactly.
    EXPECT_EQ(m.inBuyPanel("imgPowerAssegnata").getComponent<engine::ui::Image>()->sprite,
              std::string("imgPowerUp/") + c.key);
    auto* coins = m.world().findComponent<progress::GestPanelShowCoins>();
    ASSERT_NE(coins, nullptr) << "the coin counter is shown beside the panel";
    EXPECT_EQ(coins->lblNCoins->text, "140");
    EXPECT_TRUE(m.sv().bloccaMossePlayer);
    // Nothing was used.
    EXPECT_EQ(m.stock(c.key), 0);
    EXPECT_TRUE(m.analytics().events.empty());
    EXPECT_EQ(m.tile(1)->pesoPiastrella, weight);
    EXPECT_FALSE(m.player().gestTimer->tempoInfinito);
    EXPECT_TRUE(m.player().lstEnemy[0]->getComponent<actors::Enemy>()->nemicoInVita);
    // Opening the panel must not spend the button, since the same button uses the pack once it is
    // bought.
    EXPECT_TRUE(m.button(0).getComponent<engine::ui::Button>()->interactable);
  }
}

TEST(BuyPowerUpPanel, WhileItIsOpenTheCharacterStaysAndClosingLetsItGo) {
  // No coins are stored, which sends the buy button down the buy-coins path further on.
  PowerUpMatch m(livello("PT-PK"), {{"powTimer", 0}, {"powKillEnemy", 2}});
  m.until(3.6);
  const int start = m.player().piastrellaAttuale->idPiastrella;
  ASSERT_TRUE(m.press(0));
  m.sim->wait(0.5);
  EXPECT_FALSE(m.rawSwipeUp()) << "a swipe while the panel is open";
  // A move that began late would still show up on the tile id after this second.
  m.sim->wait(1.0);
  EXPECT_EQ(m.player().piastrellaAttuale->idPiastrella, start);
  EXPECT_EQ(m.tap(m.button(1)), nullptr) << "the backdrop keeps taps off the other buttons";
  EXPECT_EQ(m.stock("powKillEnemy"), 2);

  // Without coins the buy button opens the shop's buy-coins panel; closing it buys nothing and
  // leaves the panel open.
  ASSERT_NE(m.tap(m.inBuyPanel("btnBuyPowerUp")), nullptr);
  m.sim->wait(0.5);
  ASSERT_TRUE(shown(*m.sim->world().find("PanelBuyCoins")));
  EXPECT_EQ(m.tap(m.inBuyPanel("btnCloseBuyPowerUp")), nullptr) << "the buy-coins panel is over it";
  ASSERT_TRUE(m.sim->pressButton("btnCloseBuyCoins"));
  m.sim->wait(0.5);
  EXPECT_EQ(m.stock("powTimer"), 0);
  EXPECT_TRUE(m.buyPanel().aperto());

  // The character is released by the tap itself, checked before any time passes, while the panel
  // and its backdrop are only expected to be gone half a second later.
  ASSERT_NE(m.tap(m.inBuyPanel("btnCloseBuyPowerUp")), nullptr);
  EXPECT_FALSE(m.sv().bloccaMossePlayer);
  m.sim->wait(0.5);
  EXPECT_FALSE(shown(m.buyPanelObject()));
  EXPECT_FALSE(shown(backdrop(m)));
  EXPECT_EQ(m.stock("powTimer"), 0) << "closing is not buying";
  EXPECT_EQ(m.shownStock(0), "0");
  // The same raw swipe that was refused above now sets the character off, from tile 0 to tile 1.
  EXPECT_TRUE(m.rawSwipeUp());
  m.sim->wait(1.0);
  EXPECT_EQ(m.player().piastrellaAttuale->idPiastrella, 1);
}

TEST(BuyPowerUpPanel, ABoughtPackIsAddedToTheStockAndTheNextTapUsesIt) {
  for (int stored : {0, 3}) {
    // The stock may have changed since the button read it (bought in another scene): the pack's
    // units go on top of what is stored.
    SCOPED_TRACE(stored);
    PowerUpMatch m(livello("PT", "", 5.f), {{"powTimer", 0}});
    // The timer starts at 4.5 s, so the time lock has a running timer to stop when it is used
    // below.
    m.until(4.6);
    ASSERT_TRUE(m.press(0));
    // Written after the press, so the panel was opened on a stock of 0 and the button still shows
    // that old number. With 3 stored, closing as bought must give 5, not 2.
    m.world().settings().setInt("powTimer", stored);
    // What the shop does once the coins are paid.
    m.buyPanel().chiudiPannelloBuyPowerUp(true);
    EXPECT_EQ(m.stock("powTimer"), stored + 2);
    EXPECT_EQ(m.shownStock(0), std::to_string(stored + 2));
    EXPECT_FALSE(m.sv().bloccaMossePlayer);
    EXPECT_FALSE(m.player().gestTimer->tempoInfinito) << "bought, not used yet";
    m.sim->wait(0.5);
    EXPECT_FALSE(shown(m.buyPanelObject()));

    // This is the second press on the same button in one match: the first only opened the panel
    // and so did not count as the use. With 3 stored, the stock goes from 5 to 4.
    ASSERT_TRUE(m.press(0));
    EXPECT_FALSE(shown(m.buyPanelObject()) && m.buyPanel().aperto()) << "used, not offered again";
    EXPECT_TRUE(m.player().gestTimer->tempoInfinito);
    EXPECT_EQ(m.player().gestTimer->lblTimeRestante->text, "\xE2\x88\x9E");
    EXPECT_EQ(m.stock("powTimer"), stored + 1);
    EXPECT_EQ(m.shownStock(0), std::to_string(stored + 1));
  }
}

TEST(BuyPowerUpPanel, ASceneLeftWithThePanelOpenDoesNotHoldTheNextMatchStill) {
  PowerUpMatch m(livello("PT"), {{"powTimer", 0}});
  m.until(3.6);
  ASSERT_TRUE(m.press(0));
  ASSERT_TRUE(m.sv().bloccaMossePlayer);
  // The blocking flag is kept in the world's globals and not in the scene, so loading a scene does
  // not by itself reset it.
  m.world().loadScene(1);  // a retry, or the settings menu's exit
  // One frame lets the new scene start up before the flag is read.
  m.frame();
  EXPECT_FALSE(m.sv().bloccaMossePlayer);
  // Time is counted from the latest scene load, so this again waits until just after the match
  // start.
  m.until(3.6);
  EXPECT_TRUE(m.rawSwipeUp());
}

}  // namespace
