/*
 * Turns each good of the play scene into a usaCoins call with an operation name, the good's
 * ACQUISTO value and a callback that hands over to the manager of the panel concerned. When coins
 * are short, the base class calls the same method again once a pack has been credited, so these
 * methods serve both the first attempt and the retry.
 */
#include "economy/CompraCoins_InGame.h"

#include <utility>

#include "engine/ui/UiAnimation.h"
#include "match/GameOverManager.h"
#include "powerups/GestPanelBuyPowerUp.h"
#include "progress/NomiClip.h"

namespace economy {

// The price is the scene's field and not a parameter, so a retry asks for prezzoVite again and not
// for the remembered price.
void CompraCoins_InGame::compraEnergia() {
  startRoutine(usaCoins(prezzoVite, "energy", ACQUISTO::ENERGY, [this] { continua_dopo_energiaAcquistata(); }));
}

void CompraCoins_InGame::compraPowerTimer(int costoInCoins) {
  startRoutine(usaCoins(costoInCoins, "pow_timer", ACQUISTO::POW_TIMER, [this] { continua_dopo_PowerUpAcquistato(); }));
}

void CompraCoins_InGame::compraPowerKill(int costoInCoins) {
  startRoutine(usaCoins(costoInCoins, "pow_kill", ACQUISTO::POW_KILL, [this] { continua_dopo_PowerUpAcquistato(); }));
}

void CompraCoins_InGame::compraPowerLuce(int costoInCoins) {
  startRoutine(usaCoins(costoInCoins, "pow_light", ACQUISTO::POW_LIGHT, [this] { continua_dopo_PowerUpAcquistato(); }));
}

void CompraCoins_InGame::compraPowerPeso(int costoInCoins) {
  startRoutine(usaCoins(costoInCoins, "pow_peso", ACQUISTO::POW_PESO, [this] { continua_dopo_PowerUpAcquistato(); }));
}

void CompraCoins_InGame::continua_dopo_energiaAcquistata() {
  if (gameOverManager) gameOverManager->OnClickBtnLosePanelClose(true);
}

void CompraCoins_InGame::continua_dopo_PowerUpAcquistato() {
  if (gestPanelBuyPowerUp) gestPanelBuyPowerUp->chiudiPannelloBuyPowerUp(true);
}

void CompraCoins_InGame::OnClickClosePanelBuyCoins() {
  if (animPanelBuyCoins) animPanelBuyCoins->play(progress::kMenuHideClip);
}

engine::Routine CompraCoins_InGame::eseguiAcquisto(std::string idProdottoStore, std::string costo, int quantita,
                                                   std::string tipoOp, engine::Ref<progress::StartManager> /*startManager*/) {
  // Comes before the base routine's waits, so the panel is already leaving while the server and
  // the store are asked.
  OnClickClosePanelBuyCoins();
  co_await CompraCoins::eseguiAcquisto(std::move(idProdottoStore), std::move(costo), quantita, std::move(tipoOp), {});
}

}  // namespace economy
