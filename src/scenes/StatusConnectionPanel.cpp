#include "scenes/StatusConnectionPanel.h"

#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/UiAnimation.h"
#include "online/StatusConnectionGUI.h"
#include "progress/NomiClip.h"
#include "progress/RotateCircleLoading.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

constexpr int kSortOrder = 40;  // over the scenes' own canvases and their overlays
constexpr const char* kClipMostraSfondo = "AnimShowPanelBackground";

}  // namespace

online::StatusConnectionGUI& buildStatusConnectionPanel(engine::World& world) {
  ui::Canvas& canvas = ui::makeCanvas(world, "ConnectionCanvas");
  canvas.sortOrder = kSortOrder;
  GameObject& root = canvas.gameObject();

  // The background dims the screen. Its hide clip only fades it out: switching it off is the
  // panel's own doing, after the clip (and never in the play scene), so it catches no pointer.
  ui::Image& background =
      ui::makeImage(root, "imgBackgroundConnection", {0.5f, 0.5f}, {0.f, 0.f}, {4000.f, 4000.f}, Color{0.f, 0.f, 0.f, 0.6f});
  background.raycastTarget = false;
  auto& backgroundAnim = background.gameObject().addComponent<ui::UiAnimation>(kClipMostraSfondo);
  backgroundAnim.addClip(ui::showClip(kClipMostraSfondo, 0.25f, Vec2(0.f), 1.f));
  ui::UiClip fadeOut;
  fadeOut.name = std::string(online::StatusConnectionGUI::kClipNascondiSfondo);
  fadeOut.duration = 0.25f;
  fadeOut.ease = ui::Ease::InCubic;
  fadeOut.to = ui::UiPose{Vec2(0.f), 1.f, 0.f};
  fadeOut.role = ui::ClipRole::Tween;
  backgroundAnim.addClip(fadeOut);
  background.gameObject().setActive(false);

  // The panel covers the screen with a clear image, so nothing behind it takes a tap while it
  // shows; its box holds what the player reads.
  ui::Panel& panel = ui::makePanel(root, "PanelLoadConnection", Color::transparent());
  GameObject& panelObject = panel.gameObject();
  panelObject.addComponent<ui::UiAnimation>().addShowHideClips(progress::kMenuShowClip, progress::kMenuHideClip);
  auto& gui = panelObject.addComponent<online::StatusConnectionGUI>();
  gui.animPanelBackground = &backgroundAnim;
  gui.imgStatiConnessioni = {kIconaAttesaConnessione, kIconaErroreConnessione};

  GameObject& box = ui::makeRect(panelObject, "BoxLoadConnection", {0.5f, 0.5f}, {0.f, 0.f}, {560.f, 480.f}).gameObject();
  box.addComponent<ui::Image>(Color{0.08f, 0.1f, 0.2f, 0.96f});
  ui::Image& status = ui::makeImage(box, "imgStatusConnection", {0.5f, 1.f}, {0.f, -90.f}, {120.f, 120.f});
  status.sprite = kIconaAttesaConnessione;
  status.raycastTarget = false;
  gui.imgStatusConnection = &status;

  ui::Image& loading = ui::makeImage(box, "imgLoadConnection", {0.5f, 0.5f}, {0.f, -50.f}, {150.f, 150.f});
  loading.sprite = "spinner";
  loading.raycastTarget = false;
  loading.gameObject().addComponent<progress::RotateCircleLoading>();
  gui.imgLoadConnection = &loading.gameObject();

  GameObject& error = ui::makeRect(box, "PanelErrorConnection", {0.5f, 0.5f}, {0.f, -20.f}, {500.f, 160.f}).gameObject();
  ui::Label& message = ui::makeLabel(error, "lblErrorConnection", {0.5f, 0.5f}, {0.f, 0.f}, {500.f, 160.f}, "");
  message.fontSize = 34.f;
  message.raycastTarget = false;
  error.setActive(false);
  gui.panelErrorConnection = &error;
  gui.lblErrorConnection = &message;

  ui::Button& close = ui::makeButton(box, "btnCloseStatoConnessione", {0.5f, 0.f}, {0.f, 80.f}, {300.f, 100.f}, "CLOSE");
  close.addClickHandler([&gui] { gui.OnClickBtnChiudiPanelLoadConnection(); });
  close.gameObject().setActive(false);
  gui.btnCloseStatoConnessione = &close.gameObject();

  panelObject.setActive(false);
  return gui;
}

}  // namespace scenes
