#include "scenes/PowerUpPanel.h"

#include <string>

#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "powerups/GestPanelBuyPowerUp.h"
#include "powerups/PosizionaPowerUp.h"
#include "progress/NomiClip.h"

namespace scenes {

using engine::GameObject;
using engine::Vec2;
using engine::World;

namespace {

// One more than the four kinds a level can offer, so a level listing a kind twice still fits.
constexpr int kPulsantiPreparati = 5;
constexpr Vec2 kLatoPulsante{70.f, 70.f};

// The lower left corner of the screen, clear of the energy bar (top) and the timer (top right).
// The buttons sit around the panel's centre, rows going up.
void buildPowerUpButtons(GameObject& hud) {
  GameObject& panel = engine::ui::makeRect(hud, "PanelPowerUp", {0.f, 0.f}, {130.f, 160.f}, {220.f, 300.f}).gameObject();
  panel.addComponent<powerups::PosizionaPowerUp>();
  for (int i = 0; i < kPulsantiPreparati; ++i) {
    auto& button = engine::ui::makeButton(panel, "btnPowerUp" + std::to_string(i), {0.5f, 0.5f}, {0.f, 0.f}, kLatoPulsante);
    GameObject& b = button.gameObject();
    // The icon first: the power-up puts its pack's icon on the button's first child image.
    auto& icon = engine::ui::makeImage(b, "imgPowerUp", {0.5f, 0.5f}, {0.f, 4.f}, {56.f, 56.f});
    icon.raycastTarget = false;
    auto& count = engine::ui::makeLabel(b, "lblPowerQuant", {1.f, 0.f}, {-10.f, 10.f}, {32.f, 28.f}, "0");
    count.fontSize = 22.f;
    count.color = engine::Color::black();
    count.raycastTarget = false;
    b.setActive(false);
  }
}

void buildBuyPowerUpPanel(GameObject& hud) {
  auto& backdrop = engine::ui::makeImage(hud, "imgBackgroundBuyPowerUp", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f},
                                         engine::Color{0.f, 0.f, 0.f, 0.6f});
  backdrop.gameObject().setActive(false);

  auto& panel = engine::ui::makePanel(hud, "PanelBuyPowerUp", engine::Color{0.08f, 0.1f, 0.2f, 0.95f});
  GameObject& p = panel.gameObject();
  p.setTag("PanelBuyPowerUp");
  auto* rect = p.getComponent<engine::ui::Rect>();
  rect->setAnchor({0.5f, 0.5f});
  rect->anchoredPosition = {0.f, 0.f};
  rect->sizeDelta = {560.f, 640.f};
  auto& anim = p.addComponent<engine::ui::UiAnimation>(std::string(progress::kMenuShowClip));
  anim.addShowHideClips(progress::kMenuShowClip, progress::kMenuHideClip);

  auto& gest = p.addComponent<powerups::GestPanelBuyPowerUp>();
  gest.anim = &anim;
  gest.imgBackground = &backdrop;
  gest.lblTitolo = &engine::ui::makeLabel(p, "lblTitolo", {0.5f, 1.f}, {0.f, -60.f}, {500.f, 70.f}, "");
  gest.lblTitolo->fontSize = 48.f;
  gest.imgPowerAssegnata = &engine::ui::makeImage(p, "imgPowerAssegnata", {0.5f, 1.f}, {-70.f, -190.f}, {140.f, 140.f});
  gest.lblxQuantita = &engine::ui::makeLabel(p, "lblxQuantita", {0.5f, 1.f}, {90.f, -190.f}, {140.f, 80.f}, "");
  gest.lblxQuantita->fontSize = 44.f;
  gest.lblDescrizione = &engine::ui::makeLabel(p, "lblDescrizione", {0.5f, 0.5f}, {0.f, -20.f}, {480.f, 120.f}, "");
  gest.lblDescrizione->fontSize = 28.f;
  auto& coin = engine::ui::makeImage(p, "imgCoin", {0.5f, 0.f}, {-60.f, 190.f}, {48.f, 48.f}, engine::Color::yellow());
  coin.sprite = "coin";
  gest.lblPrezzo = &engine::ui::makeLabel(p, "lblPrezzo", {0.5f, 0.f}, {20.f, 190.f}, {120.f, 60.f}, "");

  engine::ui::makeButton(p, "btnBuyPowerUp", {0.5f, 0.f}, {0.f, 90.f}, {300.f, 100.f}, "BUY")
      .addClickHandler([&gest] { gest.OnClickBuyPowerUp(); });
  engine::ui::makeButton(p, "btnCloseBuyPowerUp", {1.f, 1.f}, {-45.f, -45.f}, {70.f, 70.f}, "X")
      .addClickHandler([&gest] { gest.chiudiPannelloBuyPowerUp(false); });
  p.setActive(false);
}

}  // namespace

void buildPowerUpPanels(World& world) {
  GameObject* hud = world.find("HUD");
  if (!hud || !hud->getComponent<engine::ui::Canvas>()) hud = &engine::ui::makeCanvas(world, "HUD").gameObject();
  buildPowerUpButtons(*hud);
  // Built after the buttons, so it is drawn over them and its backdrop keeps the pointer off them.
  buildBuyPowerUpPanel(*hud);
}

}  // namespace scenes
