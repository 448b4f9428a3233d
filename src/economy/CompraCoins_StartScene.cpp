/*
 * Ties buying coins and refilling lives to the start scene's panels, reached through startManager.
 * eseguiAcquisto hides those panels and disables the two get-more buttons before the base routine
 * runs; OnClickBtnContinueStatusAcquisto enables the buttons and brings back the level panel,
 * after a completed purchase as after a cancelled one. A button disabled in the first has to be
 * enabled in the second.
 */
#include "economy/CompraCoins_StartScene.h"

#include <algorithm>
#include <utility>

#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "progress/DataOra.h"
#include "progress/NomiClip.h"
#include "progress/StartManager.h"
#include "progress/StatoSalvato.h"

namespace economy {

namespace {

void interattivo(engine::ui::Button* b, bool si) {
  if (b) b->interactable = si;
}

}  // namespace

void CompraCoins_StartScene::OnClickBtnContinueStatusAcquisto() {
  CompraCoins::OnClickBtnContinueStatusAcquisto();
  if (!startManager) return;
  interattivo(startManager->btnGetMoreCoinsOnUI, true);
  interattivo(startManager->btnGetMoreLifeOnUI, true);
  if (auto* a = startManager->animPanelSelectLevel) a->play(a->defaultClip());
}

void CompraCoins_StartScene::OnClickBtnRefillLife() {
  startRoutine(usaCoins(kPrezzoLifePack, "lifePack", ACQUISTO::LIFE_PACK, [this] { actionRefillLife(); }));
}

void CompraCoins_StartScene::actionRefillLife() {
  if (!startManager) return;
  const int nViteDisponibili = startManager->getUpViteDisponibili();
  progress::StatoSalvato s(world().settings());
  // The sum is capped at maxVite: a count from 0 up ends at exactly maxVite, so refills do not
  // pile up beyond it.
  s.setVite(std::min(nViteDisponibili + progress::maxVite, progress::maxVite));
  s.setTimeUltimaVitaUsata(world().clock().now());
  startManager->getUpViteDisponibili();
  startManager->btnCloseEndLife();
}

engine::Routine CompraCoins_StartScene::eseguiAcquisto(std::string idProdottoStore, std::string costo, int quantita,
                                                       std::string tipoOp, engine::Ref<progress::StartManager> /*given*/) {
  if (startManager) {
    startManager->OnClickBtnCloseGetMoreCoinsUI();
    if (auto* a = startManager->animPanelSelectLevel) a->play(progress::kMenuHideClip);
    if (auto* a = startManager->animPanelEndLife) a->play(progress::kMenuHideClip);
    interattivo(startManager->btnGetMoreCoinsOnUI, false);
    interattivo(startManager->btnGetMoreLifeOnUI, false);
  }
  // The reference given by the caller is ignored in favour of the shop's own manager, whose
  // getUpNCoins the base routine calls after a successful purchase.
  co_await CompraCoins::eseguiAcquisto(std::move(idProdottoStore), std::move(costo), quantita, std::move(tipoOp),
                                       engine::Ref<progress::StartManager>(startManager));
}

}  // namespace economy
