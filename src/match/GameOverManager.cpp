/*
 * Decides how a match ends and drives what follows on screen and in the saved data. Control enters
 * through isGameOver(), which splits into a loss, led by delayed calls through the lose and
 * level-failed panels, and a win, which gives the life back, updates the progress and opens the
 * win panel. The button handlers then move on through invoke() with a delay, so a hide clip has
 * time to play before the scene changes. esitoInAttesa_ ties these steps together: once set, it
 * turns further outcomes away until bought energy resumes the match.
 */
#include "match/GameOverManager.h"

#include "economy/CompraCoins_InGame.h"

#include "actors/Player.h"
#include "actors/SmoothFollow.h"
#include "engine/Log.h"
#include "engine/Smoothing.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "progress/ContatoreVite.h"
#include "progress/GestPanelShowCoins.h"
#include "progress/NomiClip.h"
#include "progress/SoundManager.h"
#include "progress/ProgressoLivelli.h"
#include "progress/StatoSalvato.h"
#include "progress/StaticValue.h"

namespace match {

namespace {
constexpr int kPlayScene = 1;
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// ContatoreVite, and the unique_ptr needs the complete type to delete it.
GameOverManager::GameOverManager() = default;
GameOverManager::~GameOverManager() = default;

// Creates the life counter on first use, so a caller that comes before start() gets one too; later
// calls share the same object.
progress::ContatoreVite& GameOverManager::vite() {
  if (!vite_)
    vite_ = std::make_unique<progress::ContatoreVite>(world().settings(), world().clock(),
                                                      world().globals<progress::StaticValue>().minutiToGetNuovaVita);
  return *vite_;
}

// The life count is refreshed before a life is taken for this match, so nViteDisponibili ends up
// holding the count after the taking.
void GameOverManager::start() {
  dijst = getComponent<levels::Dijst>();
  gmanager = getComponent<levels::GameManager>();
  getUpViteDisponibili();
  setUsaVitaInPartita();
}

int GameOverManager::getUpViteDisponibili() {
  nViteDisponibili = vite().getUpViteDisponibili();
  return nViteDisponibili;
}

void GameOverManager::setUsaVitaInPartita() {
  vite().setUsaVitaInPartita();
  nViteDisponibili = vite().nViteDisponibili;
}

void GameOverManager::restituisciVitaPartitaVinta() {
  vite().restituisciVitaPartitaVinta();
  nViteDisponibili = vite().nViteDisponibili;
}

void GameOverManager::ricordaUpServer(int nStelle) { world().globals<progress::StaticValue>().nuoveStelleOttenute = nStelle; }

void GameOverManager::isGameOver(int nStelle) {
  // Counts every report, the ignored ones included.
  ++chiamate_;
  // A character that arrives with no energy left also dies a moment later, and both report the
  // end: the match has one outcome, so the second report must not count a second failed attempt.
  if (esitoInAttesa_) {
    engine::log::info("esito della partita già ricevuto");
    return;
  }
  esitoInAttesa_ = true;
  engine::SettingsStore& store = world().settings();
  auto& sv = world().globals<progress::StaticValue>();
  // Without a loaded level the number is 0, which can never match the failed-attempt test below,
  // since that would need a size of -1.
  const int livello = sv.livelloCaricato ? sv.livelloCaricato->level : 0;
  const int tentativi = store.getInt(progress::chiavi::nTentativiLVL, 0);
  const std::string stato = store.getString(progress::chiavi::statusLVL, progress::kProgressoIniziale);
  // Energy of exactly 0 still allows a win; a negative value loses whatever the stars, and 0 stars
  // lose whatever the energy.
  const bool perso = (player && player->energia < 0) || nStelle == 0;
  // Written once per match: an outcome reached after buying energy leaves these three values as
  // the first one set them.
  if (!finita_) {
    finita_ = true;
    vinta_ = !perso;
    stelle_ = nStelle;
  }
  if (perso) {
    // The 2 s delay leaves the board visible before the lose panel drops; the isInvoking() test
    // keeps a single call pending.
    if (!isInvoking("scendiPannelloLose")) invoke("scendiPannelloLose", 2.f, [this] { scendiPannelloLose(); });
    // A failed attempt counts only at the first level not yet completed.
    if (static_cast<int>(progress::vociProgresso(stato).size()) == livello - 1)
      store.setInt(progress::chiavi::nTentativiLVL, tentativi + 1);
    return;
  }
  if (lblNumlevel) lblNumlevel->text = "LEVEL " + std::to_string(livello);
  if (nStelle == 1 || nStelle == 2) {
    if (lblWinStatus) lblWinStatus->text = nStelle == 1 ? "GOOD" : "EXCELLENT";
    mostraPercorsoMinimo();
  }
  // With the cheapest path painted, the board stays in view a moment, the camera rising over it,
  // before the panel and the overlay cover it.
  const bool conPercorso = nStelle == 1 || nStelle == 2;
  auto mostraVittoria = [this] {
    if (animWinPanel) animWinPanel->play(animWinPanel->defaultClip());
    mostraImgPanelHideLevel = true;
  };
  // One or two stars wait 2.5 s for the panel, three open it at once. Everything below runs
  // immediately in both cases, so the life and the progress do not depend on the panel having
  // appeared.
  if (conPercorso) invoke("mostraPannelloVittoria", kAttesaPercorso, mostraVittoria);
  else mostraVittoria();
  restituisciVitaPartitaVinta();
  for (int i = 0; i < nStelle && i < 3; ++i)
    if (imgStar[static_cast<std::size_t>(i)]) imgStar[static_cast<std::size_t>(i)]->color = engine::Color::white();

  // Works on the progress text read at the top, before anything was written. The store is touched
  // only when the result differs, so a replay that changes nothing leaves both the text and
  // nuoveStelleOttenute alone.
  const progress::EsitoProgresso esito = progress::aggiornaProgresso(stato, livello, nStelle);
  if (esito.cambiato) {
    store.setString(progress::chiavi::statusLVL, esito.statusLVL);
    ricordaUpServer(nStelle);
  }
  // tentativi holds the failures counted before this win, so a level won after two counted
  // failures reports 2. The counter then returns to 0 because it is shared by all levels and the
  // next one must start afresh.
  if (esito.primoCompletamento) {
    world().analytics().send({"levelDone", {{"level", livello}, {"tentativi", tentativi}, {"stelle", nStelle}}});
    store.setInt(progress::chiavi::nTentativiLVL, 0);
  }
  if (player && player->soundManager) player->soundManager->forceMusicToOff();
}

void GameOverManager::mostraPercorsoMinimo() {
  // Set before the dijst check, so the camera reacts even in a scene that has no path to paint.
  if (smoothFollow) smoothFollow->gameOver = true;
  if (!dijst) return;
  for (const auto& tile : dijst->lstPiastrelleMinime)
    if (tile) tile->coloraPiastrella(engine::Color::green());
}

void GameOverManager::scendiPannelloLose() {
  if (animLosePanel) animLosePanel->play("AnimMenuStart");
  if (gestPanelShowCoins) gestPanelShowCoins->mostraGettoniDisponibili();
  if (imgBackground) imgBackground->gameObject().setActive(true);
}

void GameOverManager::OnClickBtnLosePanelGetEnergy() {
  if (compraCoins) compraCoins->compraEnergia();
  else engine::log::warning("nessun negozio per comprare energia in questa scena");
}

// Two ways out of the lose panel: with energy bought the match resumes, otherwise the level-failed
// panel follows after 1 s, once the lose panel has had time to hide.
void GameOverManager::OnClickBtnLosePanelClose(bool energiaComprata) {
  if (animLosePanel) animLosePanel->play(progress::kMenuHideClip);
  if (gestPanelShowCoins) gestPanelShowCoins->chiudiPanel();
  if (energiaComprata) {
    esitoInAttesa_ = false;  // the match goes on and will have an outcome of its own
    if (player) player->rianima();
    if (smoothFollow) smoothFollow->gameOver = false;
    if (imgBackground) imgBackground->gameObject().setActive(false);
    return;
  }
  invoke("mostraPanelLevelFailed", 1.f, [this] { mostraPanelLevelFailed(); });
}

void GameOverManager::mostraPanelLevelFailed() {
  mostraImgPanelHideLevel = true;
  if (animLevelFailedPanel) animLevelFailedPanel->play(animLevelFailedPanel->defaultClip());
  if (player && player->soundManager) player->soundManager->forceMusicToOff();
}

void GameOverManager::OnClickBtnLevelFailedClose() {
  if (animLevelFailedPanel) animLevelFailedPanel->play(progress::kMenuHideClip);
  invoke("tornaScenaIniziale", 1.f, [this] { tornaScenaIniziale(); });
}

void GameOverManager::OnClickBtnRetryLevelAfterFail() {
  // Asks for a fresh count instead of using nViteDisponibili, which may be out of date by now. No
  // life is taken here: start() does that when the match begins again.
  if (getUpViteDisponibili() > 0) {
    invoke("ricaricaLivello", 0.5f, [this] { ricaricaLivello(); });
    if (animLevelFailedPanel) animLevelFailedPanel->play(progress::kMenuHideClip);
    return;
  }
  if (animLevelFailedPanel) animLevelFailedPanel->play(progress::kMenuHideClip);
  // The flag goes into the shared globals because this component belongs to the scene being left.
  world().globals<progress::StaticValue>().mostraPanelViteFinite = true;
  invoke("tornaScenaIniziale", 1.f, [this] { tornaScenaIniziale(); });
}

void GameOverManager::OnClickBtnWinPanelContinue() {
  invoke("tornaScenaIniziale", 0.5f, [this] { tornaScenaIniziale(); });
  if (animWinPanel) animWinPanel->play(progress::kMenuHideClip);
}

void GameOverManager::ricaricaLivello() { world().loadScene(kPlayScene); }

void GameOverManager::tornaScenaIniziale() {
  // If the scene is missing the game stays where it is and logs a warning.
  if (!world().hasScene(scenaDiRitorno)) {
    engine::log::warning("nessuna scena iniziale da caricare");
    return;
  }
  world().loadScene(scenaDiRitorno);
}

void GameOverManager::update() {
  if (!imgPanelHideLevel) return;
  engine::Color c = imgPanelHideLevel->color;
  // The target copies the current colour, so only the alpha moves. Each frame covers 10 * dt of
  // the remaining distance: at 0.02 s that is a fifth, taking alpha from 0 to 0.2, then to 0.36.
  engine::Color target = c;
  target.a = mostraImgPanelHideLevel ? 1.f : 0.f;
  // Real seconds since the previous frame, so the overlay moves even while the game is paused.
  imgPanelHideLevel->color = engine::smooth::lerp(c, target, 10.f * world().time().unscaledDeltaTime);
}

}  // namespace match
