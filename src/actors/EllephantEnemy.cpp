/*
 * Keeps the weight of tiles it lands on, and marks each tile it leaves occupied, adding a Body if
 * missing.
 */
#include "actors/EllephantEnemy.h"

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "levels/Piastrella.h"

namespace actors {

void EllephantEnemy::atterraSu(levels::Piastrella&) {}

void EllephantEnemy::lascia(levels::Piastrella& tile) {
  tile.occupata = true;
  if (!tile.gameObject().getComponent<engine::Body>()) tile.gameObject().addComponent<engine::Body>();
}

}  // namespace actors
