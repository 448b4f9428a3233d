#pragma once

#include "actors/Enemy.h"

namespace actors {

// Zoe doubles the weights of the neighbours of the tile she lands on and halves those of the
// tile she leaves. The two are not paired: odd weights and weights changed in between do not
// come back to what they were.
class ZoeEnemy : public Enemy {
 public:
  levels::EnemyKind tipo() const override { return levels::EnemyKind::Zoe; }

 protected:
  void atterraSu(levels::Piastrella& tile) override;
  void lascia(levels::Piastrella& tile) override;
};

}  // namespace actors
