#include "progress/LevelManager.h"

#include <algorithm>
#include <string>

#include "engine/Color.h"
#include "engine/World.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "progress/ProgressoLivelli.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace progress {

void LevelManager::start() {
  getLvlAttuale();
  setStatoBtnOnStart();
  setStelleOnUI();
}

float LevelManager::istantePassoRipetuto(int n) {
  float t = kAttesaRipetizione;
  float intervallo = kIntervalloRipetizione;
  for (int i = 1; i < n; ++i) {
    t += intervallo;
    intervallo = std::max(kIntervalloMinimo, intervallo * kAccelerazioneRipetizione);
  }
  return t;
}

void LevelManager::update() {
  // Which arrow the pointer holds: pressed on it, still down, and still over it (a drag away, or
  // an arrow that stops taking input at the end of the range, ends the hold).
  const engine::Input& in = world().input();
  int freccia = 0;
  if (in.pointerDown()) {
    if (!pointer_) pointer_ = world().findComponent<engine::ui::PointerInput>();
    engine::ui::Selectable* premuto = pointer_ ? pointer_->pressedWidget() : nullptr;
    if (premuto != nullptr && engine::ui::raycast(world(), in.pointerPosition()).widget == premuto) {
      if (premuto == btnAvanti) freccia = 1;
      if (premuto == btnIndietro) freccia = -1;
    }
  } else if (!in.pointerReleased()) {
    // The frame after a release: that release's click has been taken or there was none.
    ignoraRilascio_ = false;
  }
  if (freccia != frecciaTenuta_) {
    frecciaTenuta_ = freccia;
    secondiTenuta_ = 0.f;
    passiRipetuti_ = 0;
    return;
  }
  if (freccia == 0) return;
  secondiTenuta_ += world().deltaTime();
  // Within a tenth of a millisecond, as delayed calls are, so fixed frames land on the schedule.
  while (secondiTenuta_ + 1e-4f >= istantePassoRipetuto(passiRipetuti_ + 1)) {
    ++passiRipetuti_;
    ignoraRilascio_ = true;
    if (freccia > 0) OnClickBtnAvanti();
    else OnClickBtnIndietro();
  }
}

bool LevelManager::rilascioDopoRipetizione() {
  const bool ignora = ignoraRilascio_;
  ignoraRilascio_ = false;
  return ignora;
}

void LevelManager::setStatoLVL_scena() {
  getLvlAttuale();
  setStatoBtnOnStart();
  setStelleOnUI();
}

void LevelManager::setLvlSelezionato(int livello) {
  lvlsel_ = livello;
  world().globals<StaticValue>().numLVLattuale = livello;
}

void LevelManager::getLvlAttuale() {
  const std::string stato = StatoSalvato(world().settings()).statusLVL();
  nStelle = stelleLivelliCompletati(stato);
  auto& sv = world().globals<StaticValue>();

  if (!sv.livelloCaricato) {
    // The first showing since the application started: the first level not yet completed.
    setLvlSelezionato(frontiera());
  } else {
    // Back from a match: the level just played. A record from elsewhere (the generated default
    // level is number 0, a server reply may have shortened the progress) is kept within 1..frontier.
    const int giocato = sv.livelloCaricato->level;
    setLvlSelezionato(std::clamp(giocato, 1, frontiera()));
    const int nuove = sv.nuoveStelleOttenute;
    if (nuove > 0) {
      for (int i = std::min(nuove, 3) - 1; i >= 0; --i) {
        engine::ui::Image* stella = imgStar[static_cast<std::size_t>(i)];
        if (auto* anim = stella ? stella->gameObject().getComponent<engine::ui::UiAnimation>() : nullptr)
          anim->play(kClipStellaNuova);
      }
      sv.nuoveStelleOttenute = 0;
      // The win completed the level for the first time, or was on level 1: go on to the next one.
      const bool primoCompletamento = static_cast<int>(vociProgresso(stato).size()) == giocato;
      if (primoCompletamento || giocato == 1) {
        if (btnAvanti) btnAvanti->interactable = false;
        cancelInvoke("OnClickBtnAvanti");
        invoke("OnClickBtnAvanti", kAttesaPassoAvanti, [this] { OnClickBtnAvanti(); });
      }
    }
  }
  mostraLivello();
}

void LevelManager::setStatoBtnOnStart() {
  if (lvlsel_ >= frontiera() && btnAvanti) btnAvanti->interactable = false;
  if (lvlsel_ <= 1 && btnIndietro) btnIndietro->interactable = false;
}

void LevelManager::setStelleOnUI() {
  const int c = lvlsel_ >= 1 && lvlsel_ < frontiera() ? nStelle[static_cast<std::size_t>(lvlsel_ - 1)] : 0;
  for (int i = 0; i < 3; ++i)
    if (engine::ui::Image* stella = imgStar[static_cast<std::size_t>(i)])
      stella->color = i < c ? engine::Color::white() : engine::Color::black();
}

void LevelManager::OnClickBtnAvanti() {
  // Never past the frontier, even for a step scheduled before the progress was replaced.
  if (lvlsel_ >= frontiera()) {
    if (btnAvanti) btnAvanti->interactable = false;
    return;
  }
  setLvlSelezionato(lvlsel_ + 1);
  mostraLivello();
  setStelleOnUI();
  if (lvlsel_ > 1 && btnIndietro) btnIndietro->interactable = true;
  if (lvlsel_ >= frontiera() && btnAvanti) btnAvanti->interactable = false;
}

void LevelManager::OnClickBtnIndietro() {
  if (lvlsel_ <= 1) {
    if (btnIndietro) btnIndietro->interactable = false;
    return;
  }
  setLvlSelezionato(lvlsel_ - 1);
  mostraLivello();
  setStelleOnUI();
  if (lvlsel_ < frontiera() && btnAvanti) btnAvanti->interactable = true;
  if (lvlsel_ <= 1 && btnIndietro) btnIndietro->interactable = false;
}

void LevelManager::OnClickBtnPrimo() { saltaA(1); }

void LevelManager::OnClickBtnUltimo() { saltaA(frontiera()); }

void LevelManager::saltaA(int livello) {
  // A jump is the player's own choice: a step forward still waiting after a win gives way to it.
  cancelInvoke("OnClickBtnAvanti");
  setLvlSelezionato(std::clamp(livello, 1, frontiera()));
  mostraLivello();
  setStelleOnUI();
  if (btnIndietro) btnIndietro->interactable = lvlsel_ > 1;
  if (btnAvanti) btnAvanti->interactable = lvlsel_ < frontiera();
}

void LevelManager::aggiornaSalti() {
  if (btnPrimo) btnPrimo->interactable = lvlsel_ > 1;
  if (btnUltimo) btnUltimo->interactable = lvlsel_ < frontiera();
}

void LevelManager::mostraLivello() {
  if (lblLevelSelect) lblLevelSelect->text = std::to_string(lvlsel_);
  aggiornaSalti();
}

}  // namespace progress
