#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "progress/StaticValue.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
class Label;
class UiAnimation;
}  // namespace ui
}  // namespace engine
namespace online {
class StatusConnectionGUI;
class SyncManager;
}  // namespace online
namespace progress {
class StartManager;
}

namespace economy {

class Purchaser;

// The callback that grants a good once its coins are spent.
using delegCallback = std::function<void()>;

// The shop both scene shops derive from. Two routines carry all buying:
// - usaCoins spends coins on a good: it syncs with the game server, opens the buy-coins panel when
//   the coins are short (showing only the packs that reach the price), and otherwise reports the
//   spending and grants the good on the server's "ok". It never lowers the stored balance itself:
//   the new balance comes with the server's confirmation.
// - eseguiAcquisto buys a coin pack: it checks the server answers, asks the store, waits for its
//   answer, credits the coins, reports the purchase, shows the result and then buys the good that
//   was waiting for the coins. A pack the server has not confirmed stays in the durable list of
//   unacknowledged credits, which the game server client sends again until the server takes it.
// Both wait for the server by polling StaticValue::risOperazioneServer once a second, at most
// nSecondiAttesaConnessione times, and for the store by polling StaticValue::statoAcquisto once a
// second without limit; a result that is there already costs no wait.
class CompraCoins : public engine::Component {
 public:
  using ACQUISTO = progress::StaticValue::ACQUISTO;

  // One coin pack on the buy-coins panel.
  class ButtonAcquista {
   public:
    ButtonAcquista() = default;
    ButtonAcquista(int quantAcquistata, engine::ui::Button* bottone)
        : quantitaAcquistata(quantAcquistata), btnRiferimento(bottone) {}
    int quantitaAcquistata = 0;
    engine::ui::Button* btnRiferimento = nullptr;
  };

  // Set by the scene.
  engine::ui::UiAnimation* animPanelStatusBuyCoins = nullptr;  // the purchase-result panel
  engine::ui::Label* lblTitleStatusBuy = nullptr;
  engine::ui::Label* lblQuantCoinsComprata = nullptr;
  engine::GameObject* panelBuyCancelled = nullptr;
  engine::GameObject* panelBuyCompleted = nullptr;
  online::SyncManager* syncManager = nullptr;
  online::StatusConnectionGUI* connectionGUI = nullptr;
  engine::ui::UiAnimation* animPanelBuyCoins = nullptr;  // the buy-coins panel with the four packs
  engine::ui::Label* lblNCoins = nullptr;
  // The four pack buttons, by position; those the scene leaves empty are found by their tags
  // "btnBuy1" to "btnBuy4" when the scene starts.
  std::array<ButtonAcquista, 4> arrBtnAcquista{};

  Purchaser* purchaser = nullptr;  // on the same object, taken when the scene starts
  int coinsDaUsarePerPowerUp = 0;  // the price of the good waiting for a coin purchase; 0 for none

  // A pack button, with its position 0 to 3.
  void OnClickBtnBuy(int idBtnBuy);

  virtual void OnClickBtnContinueStatusAcquisto();
  virtual void OnClickBtnRefillLife() {}
  virtual void compraEnergia() {}
  virtual void compraPowerTimer(int /*costoInCoins*/) {}
  virtual void compraPowerKill(int /*costoInCoins*/) {}
  virtual void compraPowerLuce(int /*costoInCoins*/) {}
  virtual void compraPowerPeso(int /*costoInCoins*/) {}
  virtual engine::Routine usaCoins(int coinsDaUsare, std::string tipoOp, ACQUISTO tipoDiAcquisto, delegCallback callback);
  virtual engine::Routine eseguiAcquisto(std::string idProdottoStore, std::string costo, int quantita, std::string tipoOp,
                                         engine::Ref<progress::StartManager> startManager);

  // A spending or a coin purchase is running.
  bool inCorso() const { return inCorso_ > 0; }

 protected:
  void start() override;

  // Waits for the game server's result as the Parts' three waits do; `logPoll` writes each poll.
  engine::Routine attendiServer(bool logPoll);

 private:
  void mostraCoins();

  int inCorso_ = 0;
};

}  // namespace economy
