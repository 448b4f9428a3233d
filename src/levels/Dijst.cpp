/*
 * Turns the tile list into a graph of indices, runs the solver on it and maps the answer back to
 * tiles. Node i is lstPiastrellaSpec[i] in links, weights and path alike, so the list must keep
 * its order throughout. GameManager reads the resulting length at 3.5 s to set the starting
 * energy.
 */
#include "levels/Dijst.h"

#include <unordered_map>

#include "engine/Log.h"
#include "engine/World.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"

namespace levels {

// The delay lets GameManager::start() create and weigh the tiles first, whichever component starts
// earlier.
void Dijst::start() { invoke("StartRitardato", 2.f, [this] { StartRitardato(); }); }

void Dijst::StartRitardato() {
  auto* gm = getComponent<GameManager>();
  lstPiastrellaSpec.clear();
  if (gm)
    for (const auto& o : gm->listPiastrelle) lstPiastrellaSpec.emplace_back(o ? o->getComponent<Piastrella>() : nullptr);

  nNodi = static_cast<std::int32_t>(lstPiastrellaSpec.size());
  nArchi = 0;
  partenza = 0;
  arrivo = 0;
  // The node of a tile is the first place it holds in the list.
  std::unordered_map<const Piastrella*, int> nodeOf;
  nodeOf.reserve(lstPiastrellaSpec.size());
  for (std::size_t i = 0; i < lstPiastrellaSpec.size(); ++i)
    if (Piastrella* p = lstPiastrellaSpec[i].get()) nodeOf.emplace(p, static_cast<int>(i));
  BoardGraph g;
  g.links.assign(lstPiastrellaSpec.size(), {-1, -1, -1, -1});
  g.weights.assign(lstPiastrellaSpec.size(), 0);
  for (std::size_t i = 0; i < lstPiastrellaSpec.size(); ++i) {
    Piastrella* p = lstPiastrellaSpec[i].get();
    // An empty entry keeps its index, unlinked and at weight 0, so later nodes do not shift.
    if (!p) continue;
    if (p->isDestinazione) arrivo = static_cast<std::int32_t>(i);
    if (p->isPartenza) partenza = static_cast<std::int32_t>(i);
    g.weights[i] = p->pesoPiastrella;
    for (std::size_t d = 0; d < 4; ++d) {
      Piastrella* v = p->pVicine[d].get();
      if (!v) continue;
      // Counted before the lookup: a neighbour outside the list adds to nArchi, but its slot stays
      // -1.
      ++nArchi;
      if (auto it = nodeOf.find(v); it != nodeOf.end()) g.links[i][d] = it->second;
    }
  }
  g.start = partenza;
  g.destination = arrivo;
  const CheapestPath r = findCheapestPath(g);
  calcolato = true;
  raggiungibile = r.reachable();
  lstPiastrelleMinime.clear();
  if (!raggiungibile) {
    // A level must not have one; the match goes on with no spare energy rather than an endless one.
    engine::log::error("la destinazione " + std::to_string(arrivo) + " non si raggiunge dalla partenza " +
                       std::to_string(partenza));
    lunghezzaPercorsoMinimo = 0;
  } else {
    lunghezzaPercorsoMinimo = r.cost;
    // For the way 0, 3, 1 this stores tiles 3 and 0, without the destination.
    for (int node : r.path) lstPiastrelleMinime.push_back(lstPiastrellaSpec[static_cast<std::size_t>(node)]);
  }
  engine::log::info("Lungh percorso minimo " + std::to_string(lunghezzaPercorsoMinimo));
  // On an empty board arrivo is still 0, which would index past the list.
  if (Piastrella* dest = nNodi > 0 ? lstPiastrellaSpec[static_cast<std::size_t>(arrivo)].get() : nullptr)
    dest->coloraPiastrella(engine::Color::yellow());
}

}  // namespace levels
