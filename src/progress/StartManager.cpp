/*
 * Conducts the start scene from its first frame to the loading of the play scene. start() gives
 * the first-run grant before it refreshes the labels, because those read the stored lives and
 * coins. A press of the start button checks the level first and the lives second, keeps the parsed
 * record in livelloAccettato_ and schedules caricaScenaGioco(), which passes that record to
 * caricaLivello(). Lives go through one ContatoreVite, and getUpViteDisponibili() copies its
 * results into the fields that update() tests. What has to outlast the scene sits in StaticValue.
 */
#include "progress/StartManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/JSLevelFileReader.h"
#include "online/StatusConnectionGUI.h"
#include "online/SyncManager.h"
#include "progress/CaricaLivello.h"
#include "progress/ContatoreVite.h"
#include "progress/NomiClip.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace progress {

namespace {

// This helper and the three below accept null, so a scene may leave a label, button or panel
// unset.
void setTesto(engine::ui::Label* label, const std::string& testo) {
  if (label) label->text = testo;
}

void setInterattivo(engine::ui::Button* button, bool interattivo) {
  if (button) button->interactable = interattivo;
}

void mostra(engine::ui::UiAnimation* anim) {
  if (anim) anim->play(anim->defaultClip());
}

void nascondi(engine::ui::UiAnimation* anim) {
  if (anim) anim->play(kMenuHideClip);
}

}  // namespace

// Defined here because the header only declares ContatoreVite: the unique_ptr needs the complete
// type to destroy it.
StartManager::StartManager() = default;
StartManager::~StartManager() = default;

// The counter is built on the first call, with the minutes per life found in StaticValue then, and
// reused afterwards.
ContatoreVite& StartManager::vite() {
  if (!vite_)
    vite_ = std::make_unique<ContatoreVite>(world().settings(), world().clock(),
                                            world().globals<StaticValue>().minutiToGetNuovaVita);
  return *vite_;
}

void StartManager::start() {
  engine::log::info("passo - 2016 - build 1");
  world().setVSyncCount(0);
  world().setTargetFrameRate(30);
  syncManager = getComponent<online::SyncManager>();
  // Must precede getUpViteDisponibili(): on a first run the stored lives are absent and would read
  // as 0 instead of the granted 5.
  concediPrimoAvvio(world().settings());
  // In the background: the replies may change the coins and the progress later and refresh them here.
  if (syncManager) {
    if (StatoSalvato(world().settings()).idInstallazione() != predefiniti::idInstallazione) syncManager->setUp_Level();
    else syncManager->getAppID_installazione();
  }
  // Also sets nViteDisponibili, which starts at 0 and decides whether update() runs the countdown.
  getUpViteDisponibili();
  getUpNCoins();

  auto& sv = world().globals<StaticValue>();
  if (sv.mostraPanelViteFinite) {
    mostra(animPanelEndLife);
    setInterattivo(btnGetMoreLifeOnUI, false);
    // StaticValue survives scene loads, so a flag left set would open this panel again at the next
    // visit.
    sv.mostraPanelViteFinite = false;
  } else {
    mostra(animPanelSelectLevel);
  }
}

void StartManager::update() {
  if (imgPanelHideLevel) {
    engine::Color c = imgPanelHideLevel->color;
    engine::Color target = c;
    // Only the alpha has a different target, so the fade keeps the image's own colour.
    target.a = mostraImgPanelHideLevel ? 1.f : 0.f;
    // Real seconds, as the menus' own clips run, so the fade does not depend on a time scale.
    imgPanelHideLevel->color = engine::smooth::lerp(c, target, 10.f * world().time().unscaledDeltaTime);
    engine::GameObject& overlay = imgPanelHideLevel->gameObject();
    // The lerp nears 0 without landing on it, hence the threshold. At 30 frames a second the
    // factor is about 0.33, so from 1 the alpha goes 0.67, 0.44, 0.30, 0.20, 0.13, 0.09 and the
    // overlay goes off on the sixth frame.
    if (!mostraImgPanelHideLevel && overlay.activeSelf() && imgPanelHideLevel->color.a < 0.1f) overlay.setActive(false);
  }
  // With a full stock the countdown stays off, which keeps it from overwriting the "FULL" label.
  if (nViteDisponibili < maxVite) aggiornaCountdown();
}

void StartManager::aggiornaCountdown() {
  const ContatoreVite::Countdown countdown = vite().testoCountdown();
  setTesto(lblTimeToNextLife, countdown.testo);
  setTesto(lblTimeToNextLifeOnUI, countdown.testo);
  // Comes after the labels are set, so that a refresh that fills the stock can replace the
  // countdown text with "FULL".
  if (countdown.scaduto) getUpViteDisponibili();
}

int StartManager::getUpViteDisponibili() {
  ContatoreVite& v = vite();
  const int n = v.getUpViteDisponibili();
  nViteDisponibili = n;
  timeUltimaVitaUsata = v.timeUltimaVitaUsata;

  setTesto(lblNvite, std::to_string(n));
  setTesto(lblNLifeOnUI, std::to_string(n));
  if (n > 0) {
    setTesto(lblTitoloEndLife, "GET more lives");
    if (btnRefillLife) btnRefillLife->gameObject().setActive(false);
  } else {
    setTesto(lblTitoloEndLife, "NO more lives");
    if (btnRefillLife) btnRefillLife->gameObject().setActive(true);
    setTesto(lblScrittaTimeToNextLife, "Time to next life");
  }
  // Has to follow the branch above, since at 5 lives both apply and these texts must win.
  if (n >= maxVite) {
    setTesto(lblTimeToNextLifeOnUI, "FULL");
    setTesto(lblScrittaTimeToNextLife, "");
    setTesto(lblTimeToNextLife, "");
  }
  return n;
}

void StartManager::getUpNCoins() {
  nCoins = StatoSalvato(world().settings()).coins();
  setTesto(lblNCoins, std::to_string(nCoins));
}

void StartManager::btnStartGame() {
  auto& sv = world().globals<StaticValue>();
  const int livello = sv.numLVLattuale;
  // Clears the reason left by an earlier refusal before this level is judged.
  setTesto(lblMessaggioLivello, "");
  // Levels count from 1, so with 40 records level 40 passes and 41 opens the end panel. The
  // selection stays open behind it.
  if (livello > levels::JSLevelFileReader().getNumLivelli(txtLivelli)) {
    if (panelEndLevel) panelEndLevel->setActive(true);
    return;
  }
  // A level that cannot be played is refused here, before a life or the overlay is involved.
  levels::LevelReadResult r = leggiLivelloGiocabile(txtLivelli, livello);
  if (!r.level) {
    rifiutaLivello(livello, r.reason);
    return;
  }
  livelloAccettato_ = std::move(r.level);
  // Asks for a fresh count instead of using nViteDisponibili, so a life earned by waiting counts
  // at once. No life is taken here.
  if (getUpViteDisponibili() <= 0) {
    setTesto(lblTitoloEndLife, "NO more lives");
    mostra(animPanelEndLife);
    setInterattivo(btnGetMoreLifeOnUI, false);
  } else {
    // The overlay is switched on before its target changes, because update() fades it but never
    // activates it.
    if (imgPanelHideLevel) imgPanelHideLevel->gameObject().setActive(true);
    mostraImgPanelHideLevel = true;
    // A second press during the one-second wait does not queue a second load.
    if (!isInvoking("caricaScenaGioco")) invoke("caricaScenaGioco", kAttesaCaricamento, [this] { caricaScenaGioco(); });
  }
  nascondi(animPanelSelectLevel);
}

void StartManager::caricaScenaGioco() {
  auto& sv = world().globals<StaticValue>();
  const int livello = sv.numLVLattuale;
  const levels::LevelReadResult r =
      caricaLivello(sv, txtLivelli, livello, livelloAccettato_ ? &*livelloAccettato_ : nullptr);
  // Cleared only after the call above, which receives a pointer into it. Each accepted record
  // serves one load.
  livelloAccettato_.reset();
  if (!r.level) {
    // The levels text changed since the button was pressed: back to the selection.
    mostraImgPanelHideLevel = false;
    mostra(animPanelSelectLevel);
    rifiutaLivello(livello, r.reason);
    return;
  }
  // Relies on caricaLivello() having filled livelloCaricato when it returns a level. For level 1
  // the method ends here, with the play scene not yet loaded.
  if (sv.livelloCaricato->level == 1 && panelTutorial) {
    panelTutorial->setActive(true);
    return;
  }
  if (!world().hasScene(kPlayScene)) {
    engine::log::warning("nessuna scena di gioco da caricare");
    return;
  }
  world().loadScene(kPlayScene);
}

// Reports the refusal in the log and on the label but moves no panel; a caller that has hidden the
// selection must show it again itself.
void StartManager::rifiutaLivello(int livello, const std::string& motivo) {
  engine::log::error("livello " + std::to_string(livello) + " non giocabile: " + motivo);
  setTesto(lblMessaggioLivello, "Level " + std::to_string(livello) + " cannot be played: " + motivo);
}

void StartManager::btnCloseEndLife() {
  nascondi(animPanelEndLife);
  // Undoes the disabling done wherever the end-of-lives panel is opened.
  setInterattivo(btnGetMoreLifeOnUI, true);
  mostra(animPanelSelectLevel);
}

void StartManager::OnClickbtnGetMoreLifeOnUI() {
  setInterattivo(btnGetMoreLifeOnUI, false);
  mostra(animPanelEndLife);
  nascondi(animPanelSelectLevel);
}

void StartManager::OnClickbtnGetMoreCoinsOnUI() {
  if (!world().reachability().reachable()) {
    // Offline: the connection error panel at once, and no shop.
    if (connectionGUI) {
      connectionGUI->mostraPanelLoadConnection();
      connectionGUI->fineMostraPanelLoadConnection("error");
    }
    return;
  }
  if (!animPanelBuyCoins) {
    engine::log::warning("nessun negozio di monete in questa scena");
    return;
  }
  // Coins only: no good waits for them.
  world().globals<StaticValue>().enOggettoAcquisto = StaticValue::ACQUISTO::SOLO_COINS;
  mostra(animPanelBuyCoins);
  setInterattivo(btnGetMoreCoinsOnUI, false);
}

void StartManager::OnClickBtnCloseGetMoreCoinsUI() {
  nascondi(animPanelBuyCoins);
  setInterattivo(btnGetMoreCoinsOnUI, true);
}

void StartManager::OnClickContinuaPanelEndLevel() {
  if (!panelEndLevel) return;
  if (auto* anim = panelEndLevel->getComponent<engine::ui::UiAnimation>()) anim->play(kClipNascondiFineLivelli);
  // The panel is switched off half a second later, leaving time for the hide clip; it goes off
  // even if it has no animation.
  invoke("disattivaPanelEndLevel", kAttesaChiusuraFineLivelli, [this] { disattivaPanelEndLevel(); });
}

void StartManager::disattivaPanelEndLevel() {
  if (panelEndLevel) panelEndLevel->setActive(false);
}

}  // namespace progress
