/*
 * Builds the social part of the start scene in one pass and hands the widgets to the SocialManager
 * as raw pointers, so that it can change texts and panels later. Clicks run through lambdas that
 * hold references to the SocialManager or to the PanelFriends toggle, so both components must stay
 * in place as long as the buttons exist. The friends panel, the badge and the status panel are
 * filled while active and then switched off. Request rows are not built here: two templates are
 * registered under the names the manager receives.
 */
#include "scenes/SocialPanel.h"

#include <string>

#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/UiAnimation.h"
#include "online/SocialManager.h"
#include "online/SyncManager.h"
#include "progress/NomiClip.h"
#include "progress/PanelFriends.h"
#include "progress/StartManager.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;
namespace ui = engine::ui;

namespace {

constexpr Color kPanelColor{0.08f, 0.1f, 0.2f, 0.95f};
constexpr Color kRowColor{1.f, 1.f, 1.f, 0.12f};
// The pitch of the list, also given to the manager as `altezzaRiga`. A row is drawn 8 units lower
// than this, 88 of 96, which leaves a gap between neighbours.
constexpr float kRowHeight = 96.f;

// Labels let the pointer through, because some lie on top of a button and would otherwise take its
// clicks.
ui::Label& label(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, std::string text,
                 float fontSize) {
  ui::Label& l = ui::makeLabel(parent, name, anchor, position, size, std::move(text));
  l.fontSize = fontSize;
  l.raycastTarget = false;
  return l;
}

// A request row: child 0 the text, child 1 its button.
GameObject& requestRow(World& w, const char* name, const char* buttonName, const char* buttonText) {
  GameObject& row = w.createObject(name);
  row.addComponent<ui::Rect>(Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(660.f, kRowHeight - 8.f));
  row.addComponent<ui::Image>(kRowColor).raycastTarget = false;
  // Must be added before the button to stay child 0. In the 660 wide row the text covers 10 to 470
  // and the button 490 to 650, so they do not overlap.
  ui::Label& text = label(row, "lblRichiesta", {0.f, 0.5f}, {240.f, 0.f}, {460.f, 80.f}, "", 26.f);
  text.align = ui::TextAlign::Left;
  ui::makeButton(row, buttonName, {1.f, 0.5f}, {-90.f, 0.f}, {160.f, 70.f}, buttonText).style = ui::ButtonStyle::Primary;
  return row;
}

}  // namespace

online::SocialManager& buildSocialPanel(World& w, GameObject& root, progress::StartManager& sm, online::SyncManager& sync) {
  GameObject& managerObject = w.createObject("SocialManager");
  managerObject.setTag("SocialManager");
  auto& social = managerObject.addComponent<online::SocialManager>();
  social.syncManager = &sync;
  social.startManager = &sm;
  social.oggetti = w.globals<online::ImpostazioniSocial>();

  // The row under the counters: connect, its explanation, ask for lives, the friends and the badge.
  GameObject& bar = ui::makeRect(root, "SocialBar", {0.5f, 1.f}, {0.f, -178.f}, {720.f, 110.f}).gameObject();
  // The button's own caption stays empty; its visible text is the separate label `lblConnectOnUI`,
  // which the manager can rewrite.
  ui::Button& connect = ui::makeButton(bar, "btnConnect", {0.f, 0.5f}, {110.f, 0.f}, {180.f, 80.f}, "");
  connect.style = ui::ButtonStyle::Secondary;
  connect.addClickHandler([&social] { social.OnClickBtnConnect(); });
  social.lblConnectOnUI = &label(connect.gameObject(), "lblConnectOnUI", {0.5f, 0.5f}, {0.f, 0.f}, {170.f, 70.f}, "", 28.f);
  social.lblConnectOnUISpiegazione =
      &label(bar, "lblConnectOnUISpiegazione", {0.f, 0.5f}, {320.f, 0.f}, {220.f, 100.f}, "", 17.f);
  ui::makeButton(bar, "btnAskFriendLife", {1.f, 0.5f}, {-210.f, 0.f}, {140.f, 80.f}, "ASK LIVES")
      .addClickHandler([&social] { social.btnAskFriendLife(); });

  // The friends panel with the rows, opened and closed by the friends button.
  ui::Panel& friendsPanel = ui::makePanel(root, "PanelFriends", kPanelColor);
  GameObject& friendsObject = friendsPanel.gameObject();
  // The name given here is that of the show clip added next, so the two strings have to change
  // together.
  auto& friendsAnim = friendsObject.addComponent<ui::UiAnimation>("AnimPanelFriend");
  friendsAnim.addClip(ui::showClip("AnimPanelFriend"));
  friendsAnim.addClip(ui::hideClip("AnimPanelFriendClose"));
  label(friendsObject, "lblFriendsTitle", {0.5f, 0.86f}, {0.f, 0.f}, {600.f, 80.f}, "FRIENDS", 44.f);
  // The 680 wide grid leaves 10 units on each side of a row, and its height of 760 holds seven
  // whole rows (7 * 96 = 672).
  GameObject& grid = ui::makeRect(friendsObject, "gridPanelRichieste", {0.5f, 0.5f}, {0.f, -20.f}, {680.f, 760.f}).gameObject();
  social.gridPanelRichieste = &grid;
  social.altezzaRiga = kRowHeight;
  friendsObject.setActive(false);

  // The toggle sits on the manager's object, not on the panel it animates, since the panel starts
  // inactive. The friends button and the close button call the same method.
  auto& toggle = managerObject.addComponent<progress::PanelFriends>();
  toggle.animPanelFriend = &friendsAnim;
  ui::Button& friends = ui::makeButton(bar, "btnFriends", {1.f, 0.5f}, {-70.f, 0.f}, {120.f, 80.f}, "FRIENDS");
  // Child 0 of a button is its caption. The badge is added to this button later, so it does not
  // shift that index.
  if (auto* caption = friends.gameObject().child(0).getComponent<ui::Label>()) caption->fontSize = 22.f;
  friends.addClickHandler([&toggle] { toggle.OnClickOpenCloseAnimPanelFriend(); });
  ui::makeButton(friendsObject, "btnCloseFriends", {0.5f, 0.08f}, {0.f, 0.f}, {300.f, 90.f}, "CLOSE")
      .addClickHandler([&toggle] { toggle.OnClickOpenCloseAnimPanelFriend(); });
  // Pinned to the button's top right corner. It ignores the pointer, so a tap on the badge where
  // it covers the button still opens the friends panel.
  ui::Image& badge = ui::makeImage(friends.gameObject(), "imgCerchioNumRichieste", {1.f, 1.f}, {-6.f, -6.f}, {40.f, 40.f},
                                   Color::red());
  badge.sprite = "dot";
  badge.raycastTarget = false;
  social.imgCerchioNumRichieste = &badge;
  social.lblNumRichieste = &label(badge.gameObject(), "lblNumRichieste", {0.5f, 0.5f}, {0.f, 0.f}, {40.f, 40.f}, "", 24.f);
  // Without this an empty red dot would show before there is a number to put in it.
  badge.gameObject().setActive(false);

  // The status panel of a connection, hidden until one ends.
  ui::Panel& status = ui::makePanel(root, "PanelStatusConnectFB", Color{0.f, 0.f, 0.f, 0.5f});
  auto& statusAnim = status.gameObject().addComponent<ui::UiAnimation>();
  statusAnim.addShowHideClips(progress::kMenuShowClip, progress::kMenuHideClip);
  GameObject& box = ui::makeRect(status.gameObject(), "BoxStatusConnectFB", {0.5f, 0.5f}, {0.f, 0.f}, {560.f, 380.f}).gameObject();
  box.addComponent<ui::Image>(kPanelColor);
  // Both outcomes fill the same rectangle of the box and are left active here, so their texts
  // would overlap if neither were switched off when the panel shows.
  GameObject& connected = ui::makeRect(box, "panelConnectedFB", {0.5f, 0.6f}, {0.f, 0.f}, {520.f, 160.f}).gameObject();
  label(connected, "lblConnectedFB", {0.5f, 0.5f}, {0.f, 0.f}, {520.f, 160.f}, "Connected to Facebook", 34.f);
  GameObject& disconnected = ui::makeRect(box, "panelDisconnectedFB", {0.5f, 0.6f}, {0.f, 0.f}, {520.f, 160.f}).gameObject();
  ui::Label& lblStatus = label(disconnected, "lblStatusFB", {0.5f, 0.5f}, {0.f, 0.f}, {520.f, 160.f}, "", 34.f);
  ui::makeButton(box, "btnContinueFB", {0.5f, 0.f}, {0.f, 80.f}, {300.f, 90.f}, "CONTINUE")
      .addClickHandler([&social] { social.OnClickBtnContinueFB(); });
  status.gameObject().setActive(false);
  social.animPanelStatusConnectFB = &statusAnim;
  social.panelConnectedFB = &connected;
  social.panelDisconnectedFB = &disconnected;
  social.lblStatusFB = &lblStatus;


  // The manager gets the same constants that name the templates below; a name that differed would
  // not lead to the registered row.
  social.panelRichiestaLife = kTemplateRigaRichiesta;
  social.panelAccettaLife = kTemplateRigaVitaRicevuta;
  // The builder captures nothing and creates the row in the world it is passed, so it does not
  // depend on this function's locals.
  w.registerTemplate(kTemplateRigaRichiesta,
                     [](World& ww) -> GameObject& { return requestRow(ww, kTemplateRigaRichiesta, "btnSendLife", "SEND"); });
  w.registerTemplate(kTemplateRigaVitaRicevuta,
                     [](World& ww) -> GameObject& { return requestRow(ww, kTemplateRigaVitaRicevuta, "btnAcceptLife", "TAKE"); });
  return social;
}

}  // namespace scenes
