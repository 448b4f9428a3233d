#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/Widgets.h"

namespace actors {

// A label in the 3D scene (a world-space ui::Label on this object, not under a canvas) that
// always turns its readable side to the camera and stands upright on the screen: it takes the
// camera's turn, so its front faces away from the camera and its up is the screen's up from every
// view, the top view included. It turns again only when the camera or the label has moved. The
// one tagged "lblEnergiaPersa" also shows the energy lost on each landing: it appears in red at
// its start place, then rises and fades.
//
// A board carries a label on every tile, so the plain labels of one camera share its turn
// (engine::SharedTurn): one of them, the leader, writes the camera's turn once a frame and the
// others work theirs out when it is read, with no per-frame work of their own. A label leaves the
// sharing while it is disabled and keeps the turn it had; the leader hands over when it leaves.
//
// The label's placement is its object's local position; the rise moves the local height toward 2
// while x and z stay.
class LookAtText : public engine::Component {
 public:
  bool isLblEnergiaPersa = false;                 // this is the energy-loss label

 private:
  // Beside isLblEnergiaPersa, in the room the component leaves after its own fields: a board
  // carries a label on every tile.
  bool hasLoss_ = false;  // loss_ is made (the energy-loss label, from its start)

 public:
  engine::Ref<engine::GameObject> transCamera;  // the object tagged "MainCamera", found at start
  // What only the energy-loss label has, set at start (empty, or the origin, on the others): its
  // own text, what places it (its own object), and its local position at start.
  engine::ui::Label* lblEnergPersa() const;
  engine::GameObject* lblRectPos() const;
  engine::Vec3 posIniz() const;

  // Shows "-quantita" in full red at the start position, from where it rises and fades again.
  // Does nothing on a label that is not the energy-loss label.
  void isPersa(int quantita);

  struct Sharing;  // what the labels of one camera share (LookAtText.cpp)

 protected:
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void join();
  void leave();

  // The energy-loss label's own state, made at its start: a board carries a label on every tile,
  // and none of them needs it. It turns itself, each frame the camera or the label moved.
  struct Loss {
    engine::Ref<engine::ui::Label> text;
    engine::Ref<engine::GameObject> place;
    engine::Vec3 posIniz{0.f};
    bool turning = false;        // it has taken the camera's turn once
    engine::Quat cameraTurn;     // the camera's turn it took
    std::uint64_t placedAt = 0;  // the label's transform stamp after it turned
  };

  Sharing* sharing_ = nullptr;   // the camera's turn this label follows, while it does
  // A label either follows a shared turn, linked with the other labels that follow it, or is the
  // energy-loss label, which turns itself: the two never meet in one label, so they share the room.
  union {
    LookAtText* prev_ = nullptr;  // the other labels that follow it
    Loss* loss_;                  // owned while hasLoss_
  };
  LookAtText* next_ = nullptr;

 public:
  LookAtText() = default;
  ~LookAtText() override;
  LookAtText(const LookAtText&) = delete;
  LookAtText& operator=(const LookAtText&) = delete;
};

// Keeps its object's up axis (+y) pointed at the camera (the object tagged "MainCamera"), so a
// child that rises along its local height comes straight toward the camera and keeps its place on
// the screen. The energy-loss label hangs from one: placed where no tile's weight is drawn, in the
// close view and from above, it pops out toward the player there instead of drifting up over the
// weights of the tiles ahead.
//
// It stands on the screen's right of what carries it (its local x as set, taken as a distance),
// unless that is more than `sogliaLato` to the right of the camera's line of sight (the view from
// above, the character right of the board's middle): then on the left, so it stays on the screen.
class PernoVersoCamera : public engine::Component {
 public:
  engine::Ref<engine::GameObject> transCamera;  // found at start
  float sogliaLato = 1.75f;

 protected:
  void start() override;
  void lateUpdate() override;
};

}  // namespace actors
