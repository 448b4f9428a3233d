#pragma once

#include "actors/Enemy.h"

namespace actors {

// The elephant: every tile it leaves is occupied for good, falls away and is gone 3 s later.
class EllephantEnemy : public Enemy {
 public:
  levels::EnemyKind tipo() const override { return levels::EnemyKind::Elephant; }

 protected:
  void atterraSu(levels::Piastrella& tile) override;
  void lascia(levels::Piastrella& tile) override;
};

}  // namespace actors
