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
  if (engine::GameObject* gm = world().findWithTag("GameManager")) gameOverManager = gm->getComponent<match::GameOverManager>();
  // The menu hides while the board is built (delayed calls still run on an inactive object).
  gameObject().setActive(false);
  invoke("autoEnable", 2.f, [this] { autoEnable(); });
}

void GestPanelMenuSetting::autoEnable() { gameObject().setActive(true); }

void GestPanelMenuSetting::openCloseMenuSetting() {
  if (eAperto) {
    if (anim) anim->play("AnimCloseMenuSetting");
    if (panelListPower) panelListPower->setActive(true);
  } else {
    if (anim) anim->play(anim->defaultClip());
    if (panelListPower) panelListPower->setActive(false);
  }
  eAperto = !eAperto;
}

void GestPanelMenuSetting::onClickBtnExitGame() {
  if (imgBackground) imgBackground->gameObject().setActive(true);
  if (animPanelExitGame) animPanelExitGame->play(animPanelExitGame->defaultClip());
  if (eAperto) openCloseMenuSetting();
}

void GestPanelMenuSetting::nascondiConferma() {
  if (animPanelExitGame) animPanelExitGame->play(kMenuHideClip);
  if (imgBackground) imgBackground->gameObject().setActive(false);
}

void GestPanelMenuSetting::onClickContinueGame() { nascondiConferma(); }

void GestPanelMenuSetting::onClickBtnConfirmExitGame() {
  nascondiConferma();
  if (!gameOverManager) return;
  gameOverManager->mostraPanelLevelFailed();
  if (gameOverManager->player) gameOverManager->player->gameObject().setActive(false);
}

}  // namespace progress
