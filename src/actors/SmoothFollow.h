#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace actors {

// The follow camera: it stays `distance` behind and `height` above its target (the framing
// point), turns with the target's yaw and looks at it, and lets the player zoom between a close
// view and a top view with keys or two fingers. While `gameOver` is set it rises to the top view
// on its own, so the end of the match can show the cheapest path.
//
// It runs in lateUpdate, after all other per-frame work. When its target carries a
// PuntoDaInquadrare, the camera first has that point take its step of the frame, so the camera
// always frames where the point is now, whichever of the two was created first.
class SmoothFollow : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;  // the framing point (set by the scene)
  float distance = 8.f;                    // horizontal distance behind the target
  float height = 5.f;                      // height above the target
  float rotationDamping = 3.f;             // rate of the turn toward the target's yaw
  float heightDamping = 2.f;               // rate of the climb toward the wanted height
  bool gameOver = false;                   // the end of the match shows the board from above
  // The top view: its height, and the height above which the framing point frames the board's
  // centre. The play scene sets both from the board, so that the top view shows it whole.
  float altezzaVistaAlto = 45.f;
  float sogliaVistaAlto = 25.f;

  // Puts the camera where it would settle now, with no glide (a scene opening on a view).
  void inquadraSubito();
  // Comes down to the close view by itself for that many seconds, unless the player zooms out or
  // the match ends first: a match opens on the whole board and then comes close to the character.
  void scendiAllaVistaVicina(float secondi);
  bool staScendendo() const { return discesa_ > 0.f; }

 protected:
  void lateUpdate() override;

 private:
  void segui(engine::GameObject& bersaglio, float dt);
  void zoomDaTastiera(float dt);
  void zoomConDueDita(float dt);
  void vistaDallAlto(float dt);
  void vistaVicina(float dt);

  float discesa_ = 0.f;  // seconds left of the descent to the close view
};

}  // namespace actors
