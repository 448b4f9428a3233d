#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"

namespace engine::ui {
class Label;
}

namespace actors {

// The dark of a night level: the board shows only around the character, who carries a lantern,
// and around the star, which glows; far tiles, their weights (numbers and colours) and the enemies
// on them fade into the night. `illumina()` (the light power-up) brings the whole board back into view.
//
// It does nothing until `attiva` is called (the board setup calls it on night levels), and only
// changes how things look: no rule of the match reads it.
class BuioNotte : public engine::Component {
 public:
  engine::Color ambienteNotte{0.05f, 0.055f, 0.1f, 1.f};  // the scene's ambient light at night
  float raggioVisibile = 4.5f;   // tiles this near the character show their weight in full
  float raggioBuio = 7.f;        // and from this far on not at all
  float intensitaLanterna = 3.f;
  float intensitaStella = 2.f;
  float rateLuce = 2.f;          // how fast the dark comes, and goes at the power-up

  // Starts the night: the ambient goes dark, the lantern and the star light up.
  void attiva(engine::GameObject* personaggio, engine::GameObject* stella,
              std::vector<engine::ui::Label*> pesi);
  void illumina();

  bool notte() const { return attiva_; }
  bool illuminata() const { return illuminata_; }
  // How much of a weight's label shows at that distance from the character, 0..1.
  float visibilitaA(float distanza) const;

 protected:
  void lateUpdate() override;

 private:
  bool attiva_ = false;
  bool illuminata_ = false;
  engine::Color ambienteGiorno_{0.4f, 0.4f, 0.45f, 1.f};
  engine::Ref<engine::GameObject> personaggio_;
  engine::Ref<engine::Light> lanterna_;
  engine::Ref<engine::Light> luceStella_;
  std::vector<engine::Ref<engine::ui::Label>> pesi_;
};

}  // namespace actors
