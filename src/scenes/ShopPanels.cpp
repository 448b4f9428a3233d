/*
 * Builds the coin shop for the start scene and the play scene and connects it to the managers of
 * each. Either scene gets a "Shop" object with a purchaser and its own kind of shop component, and
 * both share the same two hidden panels: the list of coin packs and the result of a purchase.
 * Building fills the shop's pointers to panels, labels and buttons, while the button handlers call
 * back into the shop. The order matters: the purchaser must be on the object before the panels are
 * built, and the panels must exist before their pointers are passed on.
 */
#include "scenes/ShopPanels.h"

#include <string>
#include <utility>

#include "economy/CatalogoNegozio.h"
#include "economy/CompraCoins.h"
#include "economy/CompraCoins_InGame.h"
#include "economy/CompraCoins_StartScene.h"
#include "economy/Purchaser.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "match/GameOverManager.h"
#include "online/StatusConnectionGUI.h"
#include "online/SyncManager.h"
#include "powerups/GestPanelBuyPowerUp.h"
#include "progress/GestPanelShowCoins.h"
#include "progress/NomiClip.h"
#include "progress/StartManager.h"

namespace scenes {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// Over the scene's own panels and the settings menu, under the connection panel (40).
constexpr int kSortOrder = 30;
constexpr Color kPanelColor{0.08f, 0.1f, 0.2f, 0.96f};

// Hands back the animation because the callers store its pointer in the shop and reach the panel's
// object through it. The panel is switched off last, once its show and hide clips are in place, so
// the scene opens without it.
ui::UiAnimation& hiddenPanel(GameObject& root, const char* name) {
  // A dark backdrop over the whole screen keeps the pointer off what lies behind.
  ui::Panel& panel = ui::makePanel(root, name, Color{0.f, 0.f, 0.f, 0.6f});
  auto& anim = panel.gameObject().addComponent<ui::UiAnimation>(std::string(progress::kMenuShowClip));
  anim.addShowHideClips(progress::kMenuShowClip, progress::kMenuHideClip);
  panel.gameObject().setActive(false);
  return anim;
}

ui::Label& label(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, std::string text,
                 float fontSize) {
  ui::Label& l = ui::makeLabel(parent, name, anchor, position, size, std::move(text));
  l.fontSize = fontSize;
  // Texts lie on top of buttons here; without this a label could take the pointer in place of the
  // button under it.
  l.raycastTarget = false;
  return l;
}

// One row per coin pack, with the same index i tying together the pack, its price label, its
// button and the click handler. The handlers hold a reference to the shop, so it must live as long
// as the buttons.
void buildBuyCoins(GameObject& root, economy::CompraCoins& shop, economy::Purchaser* purchaser,
                   std::function<void()> close) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelBuyCoins");
  shop.animPanelBuyCoins = &anim;
  GameObject& box = ui::makeRect(anim.gameObject(), "BoxBuyCoins", {0.5f, 0.5f}, {0.f, 0.f}, {600.f, 760.f}).gameObject();
  box.addComponent<ui::Image>(kPanelColor);
  label(box, "lblTitleBuyCoins", {0.5f, 1.f}, {0.f, -70.f}, {540.f, 80.f}, "GET MORE COINS", 46.f);
  for (std::size_t i = 0; i < economy::kPacchiCoins.size(); ++i) {
    // Object names count from 1 and the arrays from 0: "btnBuy1" calls OnClickBtnBuy(0).
    const int n = static_cast<int>(i) + 1;
    // Rows are 150 apart and the buttons 120 high, which leaves a gap of 30: the first sits at
    // -190, the second at -340. More packs need a taller box.
    const float y = -190.f - 150.f * static_cast<float>(i);
    ui::Button& buy = ui::makeButton(box, "btnBuy" + std::to_string(n), {0.5f, 1.f}, {0.f, y}, {480.f, 120.f});
    buy.gameObject().setTag("btnBuy" + std::to_string(n));
    ui::Image& coin = ui::makeImage(buy.gameObject(), "imgCoin", {0.f, 0.5f}, {60.f, 0.f}, {64.f, 64.f}, Color::yellow());
    coin.sprite = "coin";
    coin.raycastTarget = false;
    label(buy.gameObject(), "lblCoinsPack", {0.f, 0.5f}, {190.f, 0.f}, {170.f, 80.f},
          std::to_string(economy::kPacchiCoins[i].coins), 44.f);
    ui::Label& price = label(buy.gameObject(), "lblPrezzoPack" + std::to_string(n), {1.f, 0.5f}, {-95.f, 0.f}, {170.f, 80.f}, "", 34.f);
    // Without a purchaser the panel is still built, but nothing here connects its price labels,
    // which start blank.
    if (purchaser) purchaser->lblPrezzi[i] = &price;
    // The index is captured by value, since the loop variable changes and is gone by the time of a
    // click.
    buy.addClickHandler([&shop, i] { shop.OnClickBtnBuy(static_cast<int>(i)); });
    shop.arrBtnAcquista[i].btnRiferimento = &buy;
  }
  // What closing does is up to the scene, so the caller supplies it.
  ui::makeButton(box, "btnCloseBuyCoins", {1.f, 1.f}, {-45.f, -45.f}, {70.f, 70.f}, "X").addClickHandler(std::move(close));
}

// The amount label belongs to the box and not to either icon's object, so it stays whichever of
// the two is shown.
void buildStatusBuy(GameObject& root, economy::CompraCoins& shop) {
  ui::UiAnimation& anim = hiddenPanel(root, "PanelStatusBuyCoins");
  shop.animPanelStatusBuyCoins = &anim;
  GameObject& box = ui::makeRect(anim.gameObject(), "BoxStatusBuyCoins", {0.5f, 0.5f}, {0.f, 0.f}, {560.f, 560.f}).gameObject();
  box.addComponent<ui::Image>(kPanelColor);
  shop.lblTitleStatusBuy = &label(box, "lblTitleStatusBuy", {0.5f, 1.f}, {0.f, -70.f}, {500.f, 80.f}, "", 46.f);

  // The completed and cancelled icons occupy the same spot, so code that shows the result has to
  // switch one of them off through the pointers kept in the shop.
  GameObject& completed = ui::makeRect(box, "panelBuyCompleted", {0.5f, 0.5f}, {-70.f, 30.f}, {120.f, 120.f}).gameObject();
  ui::Image& coin = ui::makeImage(completed, "imgCoinComprata", {0.5f, 0.5f}, {0.f, 0.f}, {110.f, 110.f}, Color::yellow());
  coin.sprite = "coin";
  coin.raycastTarget = false;
  shop.panelBuyCompleted = &completed;
  GameObject& cancelled = ui::makeRect(box, "panelBuyCancelled", {0.5f, 0.5f}, {-70.f, 30.f}, {120.f, 120.f}).gameObject();
  ui::Image& none = ui::makeImage(cancelled, "imgCoinNonComprata", {0.5f, 0.5f}, {0.f, 0.f}, {110.f, 110.f}, Color::grey());
  none.sprite = "coin";
  none.raycastTarget = false;
  shop.panelBuyCancelled = &cancelled;
  shop.lblQuantCoinsComprata = &label(box, "lblQuantCoinsComprata", {0.5f, 0.5f}, {90.f, 30.f}, {180.f, 100.f}, "", 56.f);

  ui::Button& cont = ui::makeButton(box, "btnContinueStatusAcquisto", {0.5f, 0.f}, {0.f, 90.f}, {320.f, 110.f}, "CONTINUE");
  cont.style = ui::ButtonStyle::Primary;
  cont.addClickHandler([&shop] { shop.OnClickBtnContinueStatusAcquisto(); });
}

}  // namespace

// Looks for the purchaser on the shop's own object, so it has to be added before this call for the
// price labels to be connected. The result panel is built second and is therefore drawn over the
// list of packs.
void buildCoinShopPanels(engine::World& world, economy::CompraCoins& shop, std::function<void()> close) {
  ui::Canvas& canvas = ui::makeCanvas(world, "ShopCanvas");
  canvas.sortOrder = kSortOrder;
  GameObject& root = canvas.gameObject();
  buildBuyCoins(root, shop, shop.gameObject().getComponent<economy::Purchaser>(), std::move(close));
  buildStatusBuy(root, shop);
}

}  // namespace scenes

namespace scenes {

// The connection panel and coin label are copied from the start manager as they are now, so they
// must be set before this call; a later change there would not reach the shop.
economy::CompraCoins_StartScene& buildStartSceneShop(engine::World& world, progress::StartManager& sm,
                                                     online::SyncManager& sync) {
  GameObject& o = world.createObject("Shop");
  o.addComponent<economy::Purchaser>();
  auto& shop = o.addComponent<economy::CompraCoins_StartScene>();
  shop.startManager = &sm;
  shop.syncManager = &sync;
  shop.connectionGUI = sm.connectionGUI;
  shop.lblNCoins = sm.lblNCoins;
  buildCoinShopPanels(world, shop, [&sm] { sm.OnClickBtnCloseGetMoreCoinsUI(); });
  // Has a value only after the panels are built, so this line cannot move above that call.
  sm.animPanelBuyCoins = shop.animPanelBuyCoins;
  // The refill button is optional: without one the shop works the same, only with no handler for
  // refilling a life.
  if (sm.btnRefillLife) sm.btnRefillLife->addClickHandler([&shop] { shop.OnClickBtnRefillLife(); });
  return shop;
}

// Expects the buy-power-up panel and the game over manager's coin counter to exist already, since
// both are looked up once, here.
economy::CompraCoins_InGame& buildPlaySceneShop(engine::World& world, match::GameOverManager& gom,
                                                online::SyncManager& sync, online::StatusConnectionGUI& connection) {
  GameObject& o = world.createObject("Shop");
  o.addComponent<economy::Purchaser>();
  auto& shop = o.addComponent<economy::CompraCoins_InGame>();
  shop.gameOverManager = &gom;
  shop.syncManager = &sync;
  shop.connectionGUI = &connection;
  // The buy-power-up panel is built hidden, so it is looked for among all objects.
  for (GameObject* p : world.allObjects())
    if (auto* gest = p->getComponent<powerups::GestPanelBuyPowerUp>()) shop.gestPanelBuyPowerUp = gest;
  // The link goes both ways, so either panel can reach the other. When no such panel was found,
  // the shop is left without it and the rest is still built.
  if (shop.gestPanelBuyPowerUp) shop.gestPanelBuyPowerUp->compraCoins = &shop;
  gom.compraCoins = &shop;
  // The balance shows on the coin counter beside the lose and buy-power-up panels.
  if (gom.gestPanelShowCoins) shop.lblNCoins = gom.gestPanelShowCoins->lblNCoins;
  buildCoinShopPanels(world, shop, [&shop] { shop.OnClickClosePanelBuyCoins(); });
  return shop;
}

}  // namespace scenes
