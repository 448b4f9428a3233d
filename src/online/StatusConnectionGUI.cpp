/*
 * Runs the shared connection panel by switching its parts and playing clips, with pannelloAttivo_
 * deciding whether a call opens, changes or ignores it. Closing leaves a delayed switch-off of the
 * background pending, which a new opening has to cancel.
 */
#include "online/StatusConnectionGUI.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "progress/NomiClip.h"

namespace online {

namespace {

void attiva(engine::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

void mostraAnim(engine::ui::UiAnimation* anim) {
  if (anim) anim->play(anim->defaultClip());
}

}  // namespace

engine::ui::UiAnimation* StatusConnectionGUI::panelLoadConnection() {
  // The panel's own object; found on first use, since the panel starts hidden and its components
  // only wake when it is first shown.
  if (!panelLoadConnection_) panelLoadConnection_ = getComponent<engine::ui::UiAnimation>();
  return panelLoadConnection_;
}

void StatusConnectionGUI::mostraPanelLoadConnection() {
  if (pannelloAttivo_) return;
  pannelloAttivo_ = true;
  attiva(panelErrorConnection, false);
  if (imgStatusConnection) imgStatusConnection->sprite = imgStatiConnessioni[0];
  attiva(imgLoadConnection, true);
  attiva(btnCloseStatoConnessione, false);
  // A close just before would switch the background off under the new wait.
  cancelInvoke("disattivaPanelBackground");
  if (animPanelBackground) {
    animPanelBackground->gameObject().setActive(true);
    mostraAnim(animPanelBackground);
  }
  mostraAnim(panelLoadConnection());
}

void StatusConnectionGUI::fineMostraPanelLoadConnection(std::string_view msgError) {
  if (!pannelloAttivo_) {
    if (msgError != "error") return;
    // Opening first brings up the background and plays the panel's clip; the lines below then turn
    // the waiting look into the error look.
    mostraPanelLoadConnection();
  }
  attiva(imgLoadConnection, false);
  if (msgError.empty() || msgError == "ok") {
    chiudi();
    return;
  }
  attiva(btnCloseStatoConnessione, true);
  if (imgStatusConnection) imgStatusConnection->sprite = imgStatiConnessioni[1];
  attiva(panelErrorConnection, true);
  if (lblErrorConnection) lblErrorConnection->text = std::string(kMessaggioErrore);
}

void StatusConnectionGUI::OnClickBtnChiudiPanelLoadConnection() { chiudi(); }

void StatusConnectionGUI::chiudi() {
  if (animPanelBackground) animPanelBackground->play(kClipNascondiSfondo);
  // Cancelling before scheduling leaves one pending switch-off, timed from the latest close.
  cancelInvoke("disattivaPanelBackground");
  invoke("disattivaPanelBackground", kAttesaSpegnimentoSfondo, [this] { disattivaPanelBackground(); });
  if (auto* panel = panelLoadConnection()) panel->play(progress::kMenuHideClip);
  // Cleared at once and not when the clips end, so a new wait can open the panel while it is still
  // hiding.
  pannelloAttivo_ = false;
}

void StatusConnectionGUI::disattivaPanelBackground() {
  // The scene is checked when the delay has run out, so the one active at that moment decides.
  if (world().activeSceneName() == kScenaDiGioco) return;
  if (animPanelBackground) animPanelBackground->gameObject().setActive(false);
}

}  // namespace online
