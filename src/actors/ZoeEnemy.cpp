/*
 * Reweights the tiles around the one Zoe lands on or leaves: both hooks walk the neighbours
 * through one helper, take each new weight from the levels rules and recolour its label, blue on
 * landing, black on leaving.
 */
#include "actors/ZoeEnemy.h"

#include "engine/ui/Widgets.h"
#include "levels/Piastrella.h"

namespace actors {

using levels::Piastrella;
using levels::VICINI;

namespace {
template <class F>
void forEachNeighbour(Piastrella& tile, F f) {
  // A side with no neighbour gives null and is skipped.
  for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
    if (Piastrella* n = tile.getPiastrelleVicini(d, true)) f(*n);
}
}  // namespace

void ZoeEnemy::atterraSu(Piastrella& tile) {
  forEachNeighbour(tile, [this](Piastrella& n) {
    n.setPesoPiastrella(levels::neighbourWeightOnLanding(tipo(), n.getPesoPiastrella()));
    if (n.lblPesoPiastrella) n.lblPesoPiastrella->color = engine::Color::blue();
  });
}

void ZoeEnemy::lascia(Piastrella& tile) {
  forEachNeighbour(tile, [this](Piastrella& n) {
    n.setPesoPiastrella(levels::neighbourWeightOnLeaving(tipo(), n.getPesoPiastrella()));
    if (n.lblPesoPiastrella) n.lblPesoPiastrella->color = engine::Color::black();
  });
}

}  // namespace actors
