/*
 * Runs the panel that offers a power-up pack for coins. Opening it picks the texts and the shop
 * operation for the pack's kind, keeps a copy of the pack and locks the character's moves through
 * a world-wide flag. The buy button only calls the shop; the stock grows when the panel is closed
 * with acquistato true. Closing or destroying an open panel releases the lock.
 */
#include "powerups/GestPanelBuyPowerUp.h"

#include <string>
#include <utility>

#include "economy/CompraCoins.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "progress/GestPanelShowCoins.h"
#include "progress/NomiClip.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace powerups {

// The third string of each entry matches the shop method that operazioneNegozio calls for the same
// kind, so change the two switches together. FREEZE has no entry in either.
std::optional<TestiPowerUp> testiPowerUp(enPowerUp tipo) {
  switch (tipo) {
    case enPowerUp::TIMER: return TestiPowerUp{"TIME LOCK", "Get all time you need for your moves", "compraPowerTimer"};
    case enPowerUp::KILL:
      return TestiPowerUp{"ENEMY BLAZE", "Do take a shock your enemies in one shot", "compraPowerKill"};
    case enPowerUp::LUCI:
      return TestiPowerUp{"LIGHT ON!", "Away the darkness. lights the way toward the goal", "compraPowerLuce"};
    case enPowerUp::PESO:
      return TestiPowerUp{"EASY STEPS", "The way to the goal is sweeter when it is simpler", "compraPowerPeso"};
    case enPowerUp::FREEZE: break;
  }
  return std::nullopt;
}

void GestPanelBuyPowerUp::awake() { animazione(); }

std::function<void(std::int32_t)> GestPanelBuyPowerUp::operazioneNegozio(enPowerUp tipo) {
  // The closures capture this local pointer and not the panel, so the shop must stay alive as long
  // as the stored operation can be called.
  economy::CompraCoins* shop = compraCoins;
  if (!shop) {
    engine::log::warning("nessun negozio in questa scena: il pacchetto non si compra");
    return nullptr;
  }
  switch (tipo) {
    case enPowerUp::TIMER: return [shop](std::int32_t c) { shop->compraPowerTimer(c); };
    case enPowerUp::KILL: return [shop](std::int32_t c) { shop->compraPowerKill(c); };
    case enPowerUp::LUCI: return [shop](std::int32_t c) { shop->compraPowerLuce(c); };
    case enPowerUp::PESO: return [shop](std::int32_t c) { shop->compraPowerPeso(c); };
    case enPowerUp::FREEZE: break;
  }
  return nullptr;
}

engine::ui::UiAnimation* GestPanelBuyPowerUp::animazione() {
  // An animation that is already set wins over the lookup. With none on the object, callers show
  // and hide the panel by switching the object itself.
  if (!anim) anim = getComponent<engine::ui::UiAnimation>();
  return anim;
}

progress::GestPanelShowCoins* GestPanelBuyPowerUp::contatoreCoins() {
  // The search over all objects runs only while no live counter is known. Objects about to be
  // destroyed are passed over, so that the panel does not bind to one that is going away.
  if (!gestPanelShowCoins)
    for (engine::GameObject* o : world().allObjects())
      if (auto* c = o->getComponent<progress::GestPanelShowCoins>(); c && !o->destroyRequested()) {
        gestPanelShowCoins = c;
        break;
      }
  return gestPanelShowCoins.get();
}

void GestPanelBuyPowerUp::selectContenutoPanel(const PowerPack& pack, std::function<void(enPowerUp)> upQuant) {
  // The texts and the purchase of the pack's kind.
  if (const auto testi = testiPowerUp(pack.tipoPower)) {
    callB_selectFuncAcquisto = operazioneNegozio(pack.tipoPower);
    // A quantity of 3 shows as "x3".
    setContenutoPanel(testi->titolo, pack.spritePowerUp, "x" + std::to_string(pack.quantita), testi->descrizione,
                      pack.costoInCoins);
  } else {
    // A kind without texts has no shop operation either: a buy button left from another kind
    // must not buy that one.
    callB_selectFuncAcquisto = nullptr;
  }
  callB_upQuantPUmostrati = std::move(upQuant);
  // The pack is copied, so the caller's may go away while the panel is open.
  powerPackDaComprare = pack;
  // The panel shows with the coins the player has.
  if (engine::ui::UiAnimation* a = animazione()) a->play(a->defaultClip());
  else gameObject().setActive(true);
  if (progress::GestPanelShowCoins* coins = contatoreCoins()) coins->mostraGettoniDisponibili();
  if (imgBackground) imgBackground->gameObject().setActive(true);
  // The character takes no swipe while the panel is open.
  world().globals<progress::StaticValue>().bloccaMossePlayer = true;
  aperto_ = true;
}

void GestPanelBuyPowerUp::setContenutoPanel(std::string_view titolo, std::string_view imgTipoPower,
                                            std::string_view quantita, std::string_view descrizione,
                                            std::int32_t prezzo) {
  // Each widget is optional: a scene that leaves one out just does not show that value.
  if (lblTitolo) lblTitolo->text = titolo;
  if (imgPowerAssegnata) imgPowerAssegnata->sprite = imgTipoPower;
  if (lblxQuantita) lblxQuantita->text = quantita;
  if (lblDescrizione) lblDescrizione->text = descrizione;
  if (lblPrezzo) lblPrezzo->text = std::to_string(prezzo);
}

void GestPanelBuyPowerUp::OnClickBuyPowerUp() {
  // An empty operation, from a missing shop or a kind without one, makes the click do nothing.
  if (callB_selectFuncAcquisto && powerPackDaComprare) callB_selectFuncAcquisto(powerPackDaComprare->costoInCoins);
}

void GestPanelBuyPowerUp::chiudiPannelloBuyPowerUp(bool acquistato) {
  if (engine::ui::UiAnimation* a = animazione()) a->play(progress::kMenuHideClip);
  else gameObject().setActive(false);
  if (imgBackground) imgBackground->gameObject().setActive(false);
  if (progress::GestPanelShowCoins* coins = contatoreCoins()) coins->chiudiPanel();
  // A bought pack goes into the stock.
  if (acquistato && powerPackDaComprare) {
    progress::StatoSalvato stato(world().settings());
    // A stock of 2 and a pack of 3 give 5. The callback runs after the store, so a display that
    // reads the stock finds the new figure. The pack is not cleared, so pass true once per
    // purchase.
    stato.setPowerUp(powerPackDaComprare->nomePowerUp,
                     stato.powerUp(powerPackDaComprare->nomePowerUp) + powerPackDaComprare->quantita);
    if (callB_upQuantPUmostrati) callB_upQuantPUmostrati(powerPackDaComprare->tipoPower);
  }
  sbloccaMosse();
}

void GestPanelBuyPowerUp::sbloccaMosse() {
  world().globals<progress::StaticValue>().bloccaMossePlayer = false;
  aperto_ = false;
}

void GestPanelBuyPowerUp::onDestroy() {
  // The flag belongs to the world and outlives this panel; left set, it would keep the character
  // locked. The aperto_ test stops a closed panel from clearing a lock it does not hold.
  if (aperto_) sbloccaMosse();
}

}  // namespace powerups
