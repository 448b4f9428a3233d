/*
 * Carries a purchase from the tap to the granted good, in routines that share their state through
 * StaticValue: the server's answer, the store's answer and the good being bought. When the balance
 * is short, usaCoins records the good and its price and ends. A tap on a pack then runs
 * eseguiAcquisto, which credits the coins and dispatches on the recorded good, so that the scene's
 * override can start usaCoins again. The waits only read the shared answers, so a request has to
 * be made before its wait begins.
 */
#include "economy/CompraCoins.h"

#include <utility>

#include "economy/AttesaNegozio.h"
#include "economy/CatalogoNegozio.h"
#include "economy/Purchaser.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "online/CreditiInSospeso.h"
#include "online/StatusConnectionGUI.h"
#include "online/SyncManager.h"
#include "progress/NomiClip.h"
#include "progress/StartManager.h"
#include "progress/StatoSalvato.h"

namespace economy {

using progress::enStatoAcquisto;

namespace {

// Parallel to kPacchiCoins and arrBtnAcquista: start() uses one index for all three, so position 0
// is btnBuy1 and the pack of 10 coins.
constexpr std::array<const char*, 4> kTagPacchi{"btnBuy1", "btnBuy2", "btnBuy3", "btnBuy4"};

void mostra(engine::ui::UiAnimation* anim) {
  if (anim) anim->play(anim->defaultClip());
}

void attiva(engine::GameObject* o, bool attivo) {
  if (o) o->setActive(attivo);
}

void testo(engine::ui::Label* l, std::string t) {
  if (l) l->text = std::move(t);
}

// Counts a routine as running for as long as it lives.
struct InCorso {
  // A count and not a flag, because routines can overlap: with two running it is 2, and inCorso()
  // stays true until both have ended. The counter belongs to the component, which must outlive
  // this guard.
  explicit InCorso(int& n) : n_(&n) { ++*n_; }
  ~InCorso() { --*n_; }
  InCorso(const InCorso&) = delete;
  InCorso& operator=(const InCorso&) = delete;
  int* n_;
};

}  // namespace

void CompraCoins::start() {
  purchaser = getComponent<Purchaser>();
  for (std::size_t i = 0; i < arrBtnAcquista.size(); ++i) {
    engine::ui::Button* b = arrBtnAcquista[i].btnRiferimento;
    if (!b)
      if (engine::GameObject* o = world().findWithTag(kTagPacchi[i])) b = o->getComponent<engine::ui::Button>();
    arrBtnAcquista[i] = ButtonAcquista(kPacchiCoins[i].coins, b);
  }
}

void CompraCoins::mostraCoins() { testo(lblNCoins, std::to_string(progress::StatoSalvato(world().settings()).coins())); }

void CompraCoins::OnClickBtnBuy(int idBtnBuy) {
  if (idBtnBuy < 0 || idBtnBuy >= static_cast<int>(arrBtnAcquista.size()) || !purchaser) return;
  const std::string costo = purchaser->getPrezzoProdotti(idBtnBuy);
  // The prices have not come yet; they are asked for now, and a later tap can buy.
  if (costo == Purchaser::kPrezzoNonImpostato) return;
  startRoutine(eseguiAcquisto(purchaser->getKeyDictProdottiAtPosition(idBtnBuy), costo,
                              arrBtnAcquista[static_cast<std::size_t>(idBtnBuy)].quantitaAcquistata, "compraCoins", {}));
}

void CompraCoins::OnClickBtnContinueStatusAcquisto() {
  if (animPanelStatusBuyCoins) animPanelStatusBuyCoins->play(progress::kMenuHideClip);
}

engine::Routine CompraCoins::attendiServer(bool logPoll) {
  auto& sv = world().globals<progress::StaticValue>();
  int n = 0;
  // Running out of time leaves the answer empty, which is not "ok" and so counts as a failure
  // wherever a caller checks it. With a limit of 3, the polls after 1, 2 and 3 seconds find
  // nothing and the loop ends at n = 3.
  while (sv.risOperazioneServer.empty()) {
    co_await engine::waitSeconds(1.f);
    ++n;
    if (logPoll) engine::log::debug("nSecondiPassati " + std::to_string(n));
    if (n >= sv.nSecondiAttesaConnessione) break;
  }
}

engine::Routine CompraCoins::usaCoins(int coinsDaUsare, std::string tipoOp, ACQUISTO tipoDiAcquisto,
                                      delegCallback callback) {
  const InCorso corre(inCorso_);
  auto& sv = world().globals<progress::StaticValue>();
  if (connectionGUI) connectionGUI->mostraPanelLoadConnection();
  // Whatever the sync's result, the spending goes on: a successful one has brought the balance
  // up to the server's.
  if (syncManager) syncManager->setUp_Level();
  else sv.risOperazioneServer = std::string(online::SyncManager::kNoInternetAccess);
  co_await attendiServer(false);
  // Emptied so that the sync's answer cannot end the later wait in place of the spending's.
  sv.risOperazioneServer.clear();

  const int coinsPosseduti = progress::StatoSalvato(world().settings()).coins();
  if (coinsPosseduti < coinsDaUsare) {
    coinsDaUsarePerPowerUp = coinsDaUsare;
    if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("");
    if (purchaser) purchaser->ottieniPrezzi();
    mostra(animPanelBuyCoins);
    // Tells eseguiAcquisto what to buy next. As for the packs below, at a price of 60 and a
    // balance of 5 the pack of 10 is hidden (15), while the pack of 55 just reaches 60 and is
    // shown, as are the two larger ones.
    sv.enOggettoAcquisto = tipoDiAcquisto;
    // Only the packs that make the balance reach the price.
    for (const ButtonAcquista& b : arrBtnAcquista)
      if (b.btnRiferimento) b.btnRiferimento->gameObject().setActive(b.quantitaAcquistata + coinsPosseduti >= coinsDaUsare);
    mostraCoins();
    co_return;
  }

  if (connectionGUI) connectionGUI->mostraPanelLoadConnection();
  // The change is negative for a spending, and the resulting balance goes with it: 20 coins and a
  // price of 9 send -9 and 11.
  if (syncManager) syncManager->setUse_Coins(-coinsDaUsare, coinsPosseduti - coinsDaUsare, "0", tipoOp);
  else sv.risOperazioneServer = std::string(online::SyncManager::kNoInternetAccess);
  co_await attendiServer(true);
  if (sv.risOperazioneServer == "ok") {
    if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("");
    if (callback) callback();
  } else {
    // Nothing granted, and the stored balance is left as it is.
    if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("error");
  }
  mostraCoins();
}

engine::Routine CompraCoins::eseguiAcquisto(std::string idProdottoStore, std::string costo, int quantita,
                                            std::string tipoOp, engine::Ref<progress::StartManager> startManager) {
  const InCorso corre(inCorso_);
  auto& sv = world().globals<progress::StaticValue>();
  bool success = false;
  bool serverOK = false;

  if (connectionGUI) connectionGUI->mostraPanelLoadConnection();
  if (syncManager) syncManager->setUp_Level();
  else sv.risOperazioneServer = std::string(online::SyncManager::kNoInternetAccess);
  co_await attendiServer(false);

  if (sv.risOperazioneServer != "ok") {
    // The store is not asked: a pack bought now could not be reported.
    if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("error");
    engine::log::warning("error12");
  } else {
    serverOK = true;
    {
      // The inner block drops the mark as soon as the answer has been read; if the routine is
      // destroyed while it waits, the destructor does the same.
      const AttesaNegozio::Segno attesa(world().globals<AttesaNegozio>());
      // Set before the store is asked: an answer given during the call would otherwise be
      // overwritten, and the loop below would go on waiting.
      sv.statoAcquisto = enStatoAcquisto::INCORSO;
      if (purchaser) purchaser->BuyConsumable(idProdottoStore);
      else sv.statoAcquisto = enStatoAcquisto::FALLITO;
      do {
        co_await engine::waitSeconds(1.f);
      } while (sv.statoAcquisto == enStatoAcquisto::INCORSO);
      success = sv.statoAcquisto == enStatoAcquisto::COMPLETATO;
      sv.statoAcquisto = enStatoAcquisto::NESSUNO;
    }
  }

  if (!success) {
    if (serverOK && connectionGUI) connectionGUI->fineMostraPanelLoadConnection("");
    testo(lblTitleStatusBuy, "Purchase cancelled!");
    attiva(panelBuyCancelled, true);
    attiva(panelBuyCompleted, false);
    testo(lblQuantCoinsComprata, "+0");
    mostra(animPanelStatusBuyCoins);
    co_return;
  }

  const int coinsPosseduti = progress::StatoSalvato(world().settings()).coins();
  // The pack is owed to the player from now on, until the server has confirmed it.
  const online::CreditoInSospeso credito{quantita, coinsPosseduti + quantita, costo, tipoOp};
  // Stored before the report is sent, so that a routine ending during the wait still leaves the
  // credit on record.
  online::CreditiInSospeso(world().settings()).aggiungi(credito);
  if (syncManager) syncManager->setUse_Coins(quantita, coinsPosseduti + quantita, costo, tipoOp);
  else sv.risOperazioneServer = std::string(online::SyncManager::kNoInternetAccess);
  co_await attendiServer(false);
  // A failed report does not stop the purchase, since the store has already completed it: the
  // coins are still credited below.
  if (sv.risOperazioneServer != "ok") {
    engine::log::warning(sv.risOperazioneServer);
    if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("error");
    engine::log::warning("error14");
  }
  engine::log::debug("status15");
  mostra(animPanelStatusBuyCoins);
  testo(lblTitleStatusBuy, "Success!");
  attiva(panelBuyCancelled, false);
  attiva(panelBuyCompleted, true);
  testo(lblQuantCoinsComprata, "+" + std::to_string(quantita));
  // Has to precede the switch, because the chained usaCoins compares the price with this stored
  // balance. 5 coins and a pack of 55 give 60.
  progress::StatoSalvato(world().settings()).setCoins(coinsPosseduti + quantita);

  // The price is handed on before it is cleared: a chained spending that finds the coins still
  // short remembers it again.
  const int prezzoInAttesa = coinsDaUsarePerPowerUp;
  coinsDaUsarePerPowerUp = 0;
  // Set by usaCoins when the coins were short. With SOLO_COINS nothing follows, so the load panel
  // is closed here; for a waiting good that is left to the chained usaCoins.
  switch (sv.enOggettoAcquisto) {
    case ACQUISTO::SOLO_COINS:
      if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("");
      break;
    case ACQUISTO::LIFE_PACK:
      OnClickBtnRefillLife();
      sv.enOggettoAcquisto = ACQUISTO::SOLO_COINS;
      break;
    case ACQUISTO::ENERGY: compraEnergia(); break;
    case ACQUISTO::POW_TIMER: compraPowerTimer(prezzoInAttesa); break;
    case ACQUISTO::POW_KILL: compraPowerKill(prezzoInAttesa); break;
    case ACQUISTO::POW_LIGHT: compraPowerLuce(prezzoInAttesa); break;
    case ACQUISTO::POW_PESO: compraPowerPeso(prezzoInAttesa); break;
  }
  if (progress::StartManager* sm = startManager.get()) sm->getUpNCoins();
}

}  // namespace economy
