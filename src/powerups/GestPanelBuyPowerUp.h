#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "powerups/PowerPack.h"
#include "powerups/enPowerUp.h"

namespace engine::ui {
class Image;
class Label;
class UiAnimation;
}  // namespace engine::ui
namespace progress {
class GestPanelShowCoins;
}
namespace economy {
class CompraCoins;
}

namespace powerups {

// What the buy panel says about a kind, and the name of the shop operation that buys its pack.
struct TestiPowerUp {
  std::string_view titolo;
  std::string_view descrizione;
  std::string_view operazioneNegozio;
};
// Nothing for FREEZE, which is never offered.
std::optional<TestiPowerUp> testiPowerUp(enPowerUp tipo);

// The panel that offers a pack of a power-up whose stock is empty: name, icon, pack size,
// description and price. The player's character cannot move while it is open. Sits on the panel
// object tagged "PanelBuyPowerUp".
class GestPanelBuyPowerUp : public engine::Component {
 public:
  // Set by the scene.
  engine::ui::Label* lblTitolo = nullptr;
  engine::ui::Label* lblxQuantita = nullptr;
  engine::ui::Label* lblDescrizione = nullptr;
  engine::ui::Label* lblPrezzo = nullptr;
  engine::ui::Image* imgPowerAssegnata = nullptr;
  engine::ui::Image* imgBackground = nullptr;  // dark backdrop, active while the panel is open
  // The coin counter shown beside the panel; when the scene did not set it, the scene's own is
  // found on first opening (it may be built after this panel).
  engine::Ref<progress::GestPanelShowCoins> gestPanelShowCoins;
  // The scene's shop, which sells the packs.
  economy::CompraCoins* compraCoins = nullptr;

  // The panel's own animation (its default clip shows it, progress::kMenuHideClip hides it); found
  // on first need when the scene did not set it, since the panel may be used before it was ever
  // active.
  engine::ui::UiAnimation* anim = nullptr;
  // The shop's purchase of the shown kind, given the cost in coins.
  std::function<void(std::int32_t)> callB_selectFuncAcquisto;
  // The pressing button's refresh of the stock it shows.
  std::function<void(enPowerUp)> callB_upQuantPUmostrati;
  std::optional<PowerPack> powerPackDaComprare;

  // Fills the panel for the pack, opens it and stops the character.
  void selectContenutoPanel(const PowerPack& pack, std::function<void(enPowerUp)> upQuantPUmostrati);
  void setContenutoPanel(std::string_view titolo, std::string_view imgTipoPower, std::string_view quantita,
                         std::string_view descrizione, std::int32_t prezzo);
  void OnClickBuyPowerUp();
  // The close button (false), or the shop once the coins were paid (true): closes the panel, adds
  // the pack's units to the stored stock when bought, and lets the character move again.
  void chiudiPannelloBuyPowerUp(bool acquistato);

  // Opened and not closed since.
  bool aperto() const { return aperto_; }

 protected:
  void awake() override;
  // A scene that goes while the panel is open (a retry, a return to the menu) must not leave the
  // next one with a character that cannot move: the lock is a process-wide value.
  void onDestroy() override;

 private:
  engine::ui::UiAnimation* animazione();
  // The shop's purchase of a kind's pack; nothing for a kind the shop does not sell.
  std::function<void(std::int32_t)> operazioneNegozio(enPowerUp tipo);
  progress::GestPanelShowCoins* contatoreCoins();
  void sbloccaMosse();

  bool aperto_ = false;
};

}  // namespace powerups
