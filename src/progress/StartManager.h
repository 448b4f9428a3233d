#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Component.h"
#include "levels/JSLevel.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class UiAnimation;
}  // namespace ui
}  // namespace engine
namespace online {
class StatusConnectionGUI;
class SyncManager;
}  // namespace online

namespace progress {

class ContatoreVite;

// The conductor of the start scene. When the scene starts it sets the frame pacing, gives the
// first-run grant, starts the exchange with the game server (the registration of the installation,
// or the sync of progress and coins once it has a number), brings lives and coins up to date and
// opens the level selection, or the panel for the end of lives when a retry found none. The start button starts the chosen level (through
// the tutorial for level 1) or says why not: no lives, no level past the last one, or a level
// whose record cannot be read or built. Every frame it fades the overlay that covers scene changes
// and counts down to the next life.
class StartManager : public engine::Component {
 public:
  static constexpr int kPlayScene = 1;
  static constexpr float kAttesaCaricamento = 1.f;     // the overlay fades in before the level loads
  static constexpr float kAttesaChiusuraFineLivelli = 0.5f;
  static constexpr const char* kClipNascondiFineLivelli = "AnimTutorialHide";

  // Set by the scene.
  engine::ui::UiAnimation* animPanelSelectLevel = nullptr;
  engine::ui::UiAnimation* animPanelEndLife = nullptr;
  engine::ui::UiAnimation* animPanelBuyCoins = nullptr;  // the coin shop's buy-coins panel
  online::StatusConnectionGUI* connectionGUI = nullptr;  // the waiting and connection error panel
  engine::ui::Image* imgPanelHideLevel = nullptr;
  engine::ui::Label* lblTimeToNextLife = nullptr;
  engine::ui::Label* lblTimeToNextLifeOnUI = nullptr;
  engine::ui::Label* lblNLifeOnUI = nullptr;
  engine::ui::Label* lblNvite = nullptr;
  engine::ui::Label* lblTitoloEndLife = nullptr;
  engine::ui::Label* lblScrittaTimeToNextLife = nullptr;
  engine::ui::Button* btnRefillLife = nullptr;
  engine::ui::Button* btnGetMoreCoinsOnUI = nullptr;
  engine::ui::Button* btnGetMoreLifeOnUI = nullptr;
  engine::ui::Label* lblNCoins = nullptr;
  // Why the chosen level cannot be played, shown on the level selection after the start button.
  engine::ui::Label* lblMessaggioLivello = nullptr;
  std::string txtLivelli;  // the levels text, one record per line
  engine::GameObject* panelTutorial = nullptr;
  engine::GameObject* panelEndLevel = nullptr;  // its animation has the clip "AnimTutorialHide"

  online::SyncManager* syncManager = nullptr;  // the game server client on this object, taken at start
  bool mostraImgPanelHideLevel = false;  // the overlay's target: opaque or clear
  int nCoins = 0;
  int nViteDisponibili = 0;
  engine::Clock::TimePoint timeUltimaVitaUsata{};

  StartManager();
  ~StartManager() override;

  void btnStartGame();
  // Reads the chosen level into StaticValue::livelloCaricato and opens the tutorial or the play scene.
  void caricaScenaGioco();
  void btnCloseEndLife();
  void OnClickbtnGetMoreLifeOnUI();
  void OnClickbtnGetMoreCoinsOnUI();
  void OnClickBtnCloseGetMoreCoinsUI();
  void OnClickContinuaPanelEndLevel();
  void disattivaPanelEndLevel();
  void getUpNCoins();
  // Brings the stock up to date with the lives earned by waiting, refreshes the lives labels and
  // returns the stock.
  int getUpViteDisponibili();

 protected:
  void start() override;
  void update() override;

 private:
  ContatoreVite& vite();
  // Shows the reason on the level selection and keeps the player there.
  void rifiutaLivello(int livello, const std::string& motivo);
  void aggiornaCountdown();

  std::unique_ptr<ContatoreVite> vite_;
  // The record the start button found playable, so that loading it a second later does not check
  // the whole board again.
  std::optional<levels::JSLevel> livelloAccettato_;
};

}  // namespace progress
