#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widgets.h"

namespace actors {

// A label in the 3D scene (a world-space ui::Label on this object, not under a canvas) that
// always turns its readable side to the camera. The one tagged "lblEnergiaPersa" also shows the
// energy lost on each landing: it appears in red at its start place, then rises and fades.
//
// The label's placement is its object's local position; the rise moves the local height toward 2
// while x and z stay.
class LookAtText : public engine::Component {
 public:
  engine::Ref<engine::GameObject> transCamera;  // the object tagged "MainCamera", found at start
  bool isLblEnergiaPersa = false;                 // this is the energy-loss label
  engine::Ref<engine::ui::Label> lblEnergPersa;   // its own text (energy-loss label only)
  engine::Ref<engine::GameObject> lblRectPos;     // what places it: its own object (same)
  engine::Vec3 posIniz{0.f};                      // its local position at start (same)

  // Shows "-quantita" in full red at the start position, from where it rises and fades again.
  // Does nothing on a label that is not the energy-loss label.
  void isPersa(int quantita);

 protected:
  void start() override;
  void update() override;
};

}  // namespace actors
