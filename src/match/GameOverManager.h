#pragma once

#include "engine/Component.h"

namespace actors {
class Player;
}

namespace match {

// The end of a match. For now it takes the outcome from the player and keeps it: the stored
// progress, lives and panels of a won or lost match come with the match flow.
class GameOverManager : public engine::Component {
 public:
  actors::Player* player = nullptr;

  // Called by the player 2 s after reaching the destination or 3 s after dying, with the stars
  // still lit (0 for a loss).
  void isGameOver(int nStelle);

  bool partitaFinita() const { return finita_; }
  // The first outcome of the match: a win has stars and energy left, anything else is a loss.
  bool vinta() const { return vinta_; }
  int stelle() const { return stelle_; }
  int chiamate() const { return chiamate_; }

 private:
  bool finita_ = false;
  bool vinta_ = false;
  int stelle_ = 0;
  int chiamate_ = 0;
};

}  // namespace match
