#include "progress/LevelManager.h"

#include <algorithm>
#include <string>

#include "engine/Color.h"
#include "engine/World.h"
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

void LevelManager::mostraLivello() {
  if (lblLevelSelect) lblLevelSelect->text = std::to_string(lvlsel_);
}

}  // namespace progress
