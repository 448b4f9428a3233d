#include "progress/GestPanelMenuSetting.h"

#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "match/GameOverManager.h"
#include "progress/NomiClip.h"

namespace progress {

void GestPanelMenuSetting::start() {
  if (!anim) anim = getComponent<engine::ui::UiAnimation>();
  if (world().activeSceneName() != "p1") return;
  inPartita_ = true;
  if (engine::GameObject* gm = world().findWithTag("GameManager")) gameOverManager = gm->getComponent<match::GameOverManager>();
  // The menu hides while the board is built (delayed calls still run on an inactive object).
  gameObject().setActive(false);
  invoke("autoEnable", 2.f, [this] { autoEnable(); });
}

void GestPanelMenuSetting::autoEnable() { gameObject().setActive(true); }

void GestPanelMenuSetting::update() {
  if (!inPartita_ || !btnMenuSetting) return;
  // A match is being played (or about to start): the character, once handed over, is on the board,
  // neither arrived nor dead, and the overlay is not coming over the board. The open menu keeps
  // its button, which closes it.
  const actors::Player* player = gameOverManager ? gameOverManager->player : nullptr;
  const bool inGioco = gameOverManager && !gameOverManager->mostraImgPanelHideLevel &&
                       (!player || (player->gameObject().activeInHierarchy() && !player->gameOver));
  const bool mostra = inGioco || eAperto;
  if (btnMenuSetting->activeSelf() != mostra) btnMenuSetting->setActive(mostra);
}

void GestPanelMenuSetting::pausa() {
  if (!inPartita_ || inPausa_) return;
  scalaDelTempo_ = world().timeScale();
  world().setTimeScale(0.f);
  inPausa_ = true;
}

void GestPanelMenuSetting::riprendi() {
  if (!inPausa_) return;
  world().setTimeScale(scalaDelTempo_);
  inPausa_ = false;
}

void GestPanelMenuSetting::openCloseMenuSetting() {
  if (eAperto) {
    if (anim) anim->play("AnimCloseMenuSetting");
    if (panelListPower) panelListPower->setActive(true);
    riprendi();
  } else {
    if (anim) anim->play(anim->defaultClip());
    if (panelListPower) panelListPower->setActive(false);
    pausa();
  }
  eAperto = !eAperto;
}

void GestPanelMenuSetting::onClickBtnExitGame() {
  if (imgBackground) imgBackground->gameObject().setActive(true);
  if (animPanelExitGame) animPanelExitGame->play(animPanelExitGame->defaultClip());
  if (eAperto) openCloseMenuSetting();
  // The match stays paused while the player decides.
  pausa();
}

void GestPanelMenuSetting::nascondiConferma() {
  if (animPanelExitGame) animPanelExitGame->play(kMenuHideClip);
  if (imgBackground) imgBackground->gameObject().setActive(false);
  riprendi();
}

void GestPanelMenuSetting::onClickContinueGame() { nascondiConferma(); }

void GestPanelMenuSetting::onClickBtnConfirmExitGame() {
  nascondiConferma();
  if (!gameOverManager) return;
  gameOverManager->mostraPanelLevelFailed();
  if (gameOverManager->player) gameOverManager->player->gameObject().setActive(false);
}

}  // namespace progress
