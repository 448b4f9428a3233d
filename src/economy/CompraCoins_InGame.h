#pragma once

#include "economy/CompraCoins.h"

namespace match {
class GameOverManager;
}
namespace powerups {
class GestPanelBuyPowerUp;
}

namespace economy {

// The play scene's shop: energy on the lose panel and the power-up packs on the buy-power-up
// panel. A coin purchase here only takes the buy-coins panel away; what becomes of the panel that
// led to it follows from the chained spending of the waiting good.
class CompraCoins_InGame : public CompraCoins {
 public:
  // Set by the scene.
  match::GameOverManager* gameOverManager = nullptr;
  powerups::GestPanelBuyPowerUp* gestPanelBuyPowerUp = nullptr;
  int prezzoVite = 9;  // the price of energy in coins

  void compraEnergia() override;
  void compraPowerTimer(int costoInCoins) override;
  void compraPowerKill(int costoInCoins) override;
  void compraPowerLuce(int costoInCoins) override;
  void compraPowerPeso(int costoInCoins) override;
  void continua_dopo_energiaAcquistata();
  void continua_dopo_PowerUpAcquistato();
  void OnClickClosePanelBuyCoins();
  engine::Routine eseguiAcquisto(std::string idProdottoStore, std::string costo, int quantita, std::string tipoOp,
                                 engine::Ref<progress::StartManager> startManager) override;
};

}  // namespace economy
