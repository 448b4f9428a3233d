#include "powerups/PowerUp.h"

#include <string>

#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "powerups/GestPanelBuyPowerUp.h"
#include "progress/SoundManager.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace powerups {

using engine::GameObject;

namespace {

// The first object of the scene with that tag, active or not: the buy panel is hidden (inactive)
// until it is first opened, and it must be found all the same.
GameObject* trovaConTag(engine::World& world, std::string_view tag) {
  for (GameObject* o : world.allObjects())
    if (o->compareTag(tag) && !o->destroyRequested()) return o;
  return nullptr;
}

// The sound manager knows the power-up sounds by the letter of their level code.
}  // namespace

engine::ui::Button* PowerUp::button() const { return getComponent<engine::ui::Button>(); }

void PowerUp::start() {
  // The buy panel of the scene, for a press with an empty stock.
  if (GameObject* panel = trovaConTag(world(), "PanelBuyPowerUp")) {
    panelBuyPowerUp = panel->getComponent<engine::ui::UiAnimation>();
    gestPanelBuyPU = panel->getComponent<GestPanelBuyPowerUp>();
  }
  if (GameObject* o = world().findWithTag("SoundManager")) soundManager = o->getComponent<progress::SoundManager>();
  // Handlers hold a Ref, not `this`: the button and the buy panel may outlive this component.
  engine::Ref<PowerUp> self(this);
  if (engine::ui::Button* b = button()) {
    b->addClickHandler([self] {
      if (PowerUp* p = self.get()) p->OnClickBtnUsaPowerUp();
    });
    // Inert until the player has been found.
    b->setEnabled(false);
  }
  if (GameObject* l = gameObject().findChild("lblPowerQuant")) lblQuantita = l->getComponent<engine::ui::Label>();
  callB_upQuantPUmostrati = [self](enPowerUp p) {
    if (PowerUp* pu = self.get()) pu->mostraQuantitaPowerUp(p);
  };
  invoke("assegnaPlayerRitardato", kRitardoPlayer, [this] { assegnaPlayerRitardato(); });
  // The stock shows from the first frame.
  mostraQuantitaPowerUp(tipoPowerUp);
}

void PowerUp::assegnaPlayerRitardato() {
  GameObject* o = world().findWithTag("Player");
  if (!o) return;
  player = o->getComponent<actors::Player>();
  if (engine::ui::Button* b = button()) b->setEnabled(true);
}

void PowerUp::setPowerPackCorrispondente(enPowerUp p) {
  powerPack = PowerPack::perTipo(p);
  if (gameObject().childCount() > 0)
    if (auto* icona = gameObject().child(0).getComponent<engine::ui::Image>()) icona->sprite = powerPack->spritePowerUp;
}

void PowerUp::mostraQuantitaPowerUp(enPowerUp p) {
  if (!powerPack) setPowerPackCorrispondente(p);
  quantitaPower = progress::StatoSalvato(world().settings()).powerUp(powerPack->nomePowerUp);
  if (lblQuantita) lblQuantita->text = std::to_string(quantitaPower);
}

void PowerUp::OnClickBtnUsaPowerUp() {
  if (quantitaPower <= 0) {
    setContenutoPanelBuyPU();
    return;
  }
  usaPowerUp();
}

void PowerUp::setContenutoPanelBuyPU() {
  if (!powerPack) setPowerPackCorrispondente(tipoPowerUp);
  if (GestPanelBuyPowerUp* gest = gestPanelBuyPU.get()) gest->selectContenutoPanel(*powerPack, callB_upQuantPUmostrati);
}

void PowerUp::usaPowerUp() {
  // One use per button and match.
  if (engine::ui::Button* b = button()) b->interactable = false;
  // The stock goes down by one.
  if (!powerPack) setPowerPackCorrispondente(tipoPowerUp);
  progress::StatoSalvato(world().settings()).setPowerUp(powerPack->nomePowerUp, quantitaPower - 1);
  mostraQuantitaPowerUp(tipoPowerUp);
  // Once for time lock, kill and light; the weight's sound loops until its tiles have flashed.
  if (progress::SoundManager* sm = soundManager.get()) sm->playSuonoPowerUp(tipoPowerUp);
  // Analytics hear which power-up was used on which level.
  const auto& sv = world().globals<progress::StaticValue>();
  const int livello = sv.livelloCaricato ? sv.livelloCaricato->level : 0;
  world().analytics().send({"UsaPowerUp", {{"tipoPowerUp", powerPack->nomePowerUp}, {"livello", livello}}});
}

}  // namespace powerups
