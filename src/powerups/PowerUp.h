#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "powerups/PowerPack.h"
#include "powerups/enPowerUp.h"

namespace engine::ui {
class Button;
class Label;
class UiAnimation;
}  // namespace engine::ui
namespace actors {
class Player;
}
namespace progress {
class SoundManager;
}

namespace powerups {

class GestPanelBuyPowerUp;

// A power-up button of the play scene: shows the stock of its kind, and when pressed uses one unit
// (once per match) or, with an empty stock, opens the buy panel. It stays inert for its first 2 s,
// until it has found the player's character. Each kind is a subclass that does its effect in
// usaPowerUp() and then calls this version for the bookkeeping.
class PowerUp : public engine::Component {
 public:
  static constexpr float kRitardoPlayer = 2.f;  // seconds after start before the button reacts

  engine::ui::Label* lblQuantita = nullptr;  // the child "lblPowerQuant"
  enPowerUp tipoPowerUp;
  std::int32_t quantitaPower = 0;  // the stock as last read
  engine::Ref<engine::ui::UiAnimation> panelBuyPowerUp;
  engine::Ref<GestPanelBuyPowerUp> gestPanelBuyPU;
  std::optional<PowerPack> powerPack;  // made on first need
  engine::Ref<actors::Player> player;
  engine::Ref<progress::SoundManager> soundManager;
  // This button's refresh, handed to the buy panel so that a purchase updates the count shown.
  std::function<void(enPowerUp)> callB_upQuantPUmostrati;

  // Makes the pack when missing, reads the stock and shows it.
  void mostraQuantitaPowerUp(enPowerUp p);
  // Makes the pack of kind p and puts its icon on the button's first child image.
  void setPowerPackCorrispondente(enPowerUp p);
  void OnClickBtnUsaPowerUp();
  // The effect (in the subclasses), then: the button is spent for the match, one unit goes from
  // the stored stock, and the use is reported.
  virtual void usaPowerUp();
  void setContenutoPanelBuyPU();
  void assegnaPlayerRitardato();

  engine::ui::Button* button() const;

 protected:
  explicit PowerUp(enPowerUp tipo) : tipoPowerUp(tipo) {}
  void start() override;
};

}  // namespace powerups
