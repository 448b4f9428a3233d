#pragma once

#include "economy/CompraCoins.h"

namespace economy {

// The start scene's shop: the life pack on the panel for the end of lives. Between a tap on a coin
// pack and the continue button of the purchase-result panel the get-more-coins and get-more-lives
// buttons take no taps and the level selection and lives panels stay hidden.
class CompraCoins_StartScene : public CompraCoins {
 public:
  static constexpr int kPrezzoLifePack = 9;

  // Set by the scene.
  progress::StartManager* startManager = nullptr;

  void OnClickBtnContinueStatusAcquisto() override;
  void OnClickBtnRefillLife() override;
  // Fills the lives stock and restarts the time towards the next free life.
  void actionRefillLife();
  engine::Routine eseguiAcquisto(std::string idProdottoStore, std::string costo, int quantita, std::string tipoOp,
                                 engine::Ref<progress::StartManager> startManager) override;
};

}  // namespace economy
