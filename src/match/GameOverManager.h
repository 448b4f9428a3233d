#pragma once

#include <array>
#include <memory>

#include "engine/Component.h"

namespace engine::ui {
class Image;
class Label;
class UiAnimation;
}  // namespace engine::ui

namespace economy {
class CompraCoins_InGame;
}
namespace actors {
class Player;
class SmoothFollow;
}  // namespace actors
namespace levels {
class Dijst;
class GameManager;
}  // namespace levels
namespace progress {
class ContatoreVite;
class GestPanelShowCoins;
}  // namespace progress

namespace match {

// The referee of one match: takes a life when the match begins and gives it back on a win; on the
// outcome it shows the win panel and stores the improved progress, or counts a failed attempt and
// leads through the lose panel and the level-failed panel to a retry or back to the start scene;
// it fades the overlay that hides the board behind those panels.
class GameOverManager : public engine::Component {
 public:
  // A win below three stars shows the cheapest path on the board this long before the win panel.
  static constexpr float kAttesaPercorso = 2.5f;

  // Set by the scene.
  // The scene the way out of the match leads to: the start scene, or the editor whose board this
  // match tries out (set by the scene).
  int scenaDiRitorno = 0;
  engine::ui::UiAnimation* animLosePanel = nullptr;
  engine::ui::UiAnimation* animWinPanel = nullptr;
  engine::ui::Label* lblNumlevel = nullptr;
  engine::ui::Label* lblWinStatus = nullptr;
  std::array<engine::ui::Image*, 3> imgStar{nullptr, nullptr, nullptr};
  actors::SmoothFollow* smoothFollow = nullptr;
  engine::ui::Image* imgPanelHideLevel = nullptr;
  engine::ui::UiAnimation* animLevelFailedPanel = nullptr;
  engine::ui::Image* imgBackground = nullptr;
  progress::GestPanelShowCoins* gestPanelShowCoins = nullptr;
  economy::CompraCoins_InGame* compraCoins = nullptr;  // the scene's shop, which sells energy

  bool mostraImgPanelHideLevel = false;
  actors::Player* player = nullptr;
  levels::Dijst* dijst = nullptr;
  levels::GameManager* gmanager = nullptr;
  int nViteDisponibili = 0;

  GameOverManager();
  ~GameOverManager() override;

  void isGameOver(int nStelle);
  int getUpViteDisponibili();
  void setUsaVitaInPartita();
  void restituisciVitaPartitaVinta();
  void ricordaUpServer(int nStelle);
  void mostraPercorsoMinimo();
  void scendiPannelloLose();
  void OnClickBtnLosePanelGetEnergy();
  void OnClickBtnLosePanelClose(bool energiaComprata);
  void mostraPanelLevelFailed();
  void OnClickBtnLevelFailedClose();
  void OnClickBtnRetryLevelAfterFail();
  void OnClickBtnWinPanelContinue();
  void ricaricaLivello();
  void tornaScenaIniziale();
  levels::GameManager* getGameManager() const { return gmanager; }

  // The first outcome of the match: a win has stars and energy left, anything else is a loss.
  bool partitaFinita() const { return finita_; }
  bool vinta() const { return vinta_; }
  int stelle() const { return stelle_; }
  int chiamate() const { return chiamate_; }

 protected:
  void start() override;
  void update() override;

 private:
  progress::ContatoreVite& vite();

  std::unique_ptr<progress::ContatoreVite> vite_;
  bool esitoInAttesa_ = false;  // an outcome was received and the match has not gone on since
  bool finita_ = false;
  bool vinta_ = false;
  int stelle_ = 0;
  int chiamate_ = 0;
};

}  // namespace match
