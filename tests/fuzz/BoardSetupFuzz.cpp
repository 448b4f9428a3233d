// The board setup of the play scene, run headless up to the match start, against the level tool's
// cheapest path on the same record and seed: every tile's weight, the cost, the way and the
// starting energy agree, and a record the game refuses is refused for the check's reasons.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "actors/Player.h"
#include "levels/BoardCheck.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "levels/Piastrella.h"
#include "lib/LevelTool.h"
#include "scenes/MatchSimulation.h"

namespace {

// A tile code from the forms levels are made of, now and then with a raw token.
std::string code(fuzz::Input& in) {
  static const char* const prefixes[] = {"", "", "", "D-", "F-S-", "F-G-", "F-DX-", "F-SX-", "F-X-", "D-F-DX-"};
  std::string out = prefixes[in.range(0, 9)];
  switch (in.range(0, 7)) {
    case 0: out += "S-V-0"; break;
    case 1: out += "N-0"; break;
    case 2: out += "R-" + std::to_string(in.range(-3, 20)) + "-" + std::to_string(in.range(-3, 40)); break;
    case 3: out += in.text(6); break;
    default: out += "V-" + std::to_string(in.range(0, 30)); break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int n = in.range(1, 25);
  std::string codes;
  for (int i = 0; i < n; ++i) codes += (i ? "," : "") + code(in);
  const levels::JSLevel lv(1, n, codes, in.range(0, 60), 0.f, "", "", "");
  const auto seed = static_cast<std::uint64_t>(in.range(0, 65535));
  const std::string detail = lv.toJson() + " seed " + std::to_string(seed);
  // The fuzzer's text may hold a comma or make the record unreadable: only records as a file holds them.
  const auto read = levels::JSLevelFileReader::parseLine(lv.toJson());
  if (!read.level || read.level->dimensione != n || read.level->piastrelle != codes) return 0;

  scenes::SimOptions o;
  o.levelsText = lv.toJson();
  o.seed = seed;
  scenes::MatchSimulation sim(o);
  std::string error;
  const std::vector<std::string> refused = levels::problemiCostruzione(lv);
  if (!refused.empty()) {
    fuzz::require(!sim.load(error), "the game refuses what the check refuses", detail);
    fuzz::require(error.find(refused.front()) != std::string::npos, "for the check's reason", detail + "\n" + error);
    return 0;
  }
  fuzz::require(sim.load(error), "the game plays what the check accepts", detail + "\n" + error);
  const levelstool::Solution tool = levelstool::solveLevel(lv, seed);
  fuzz::require(tool.board.usable(), "the tool has a board", detail);
  sim.wait(3.6);
  levels::GameManager* gm = sim.gameManager();
  fuzz::require(gm != nullptr, "the play scene has its board", detail);
  const auto& dijst = *gm->getComponent<levels::Dijst>();
  fuzz::require(dijst.calcolato, "the game's solver ran", detail);
  for (int i = 0; i < n; ++i) {
    const levels::Piastrella* tile = gm->piastrellaAt(i);
    fuzz::require(tile != nullptr && tile->pesoPiastrella == tool.board.model.tile(i).weight,
                  "every tile's weight agrees", detail + " tile " + std::to_string(i));
  }
  fuzz::require(dijst.raggiungibile == tool.way.reachable(), "whether the destination is reached", detail);
  if (!tool.way.reachable()) return 0;
  fuzz::require(dijst.lunghezzaPercorsoMinimo == tool.way.cost, "the cheapest cost",
                detail + ": game " + std::to_string(dijst.lunghezzaPercorsoMinimo) + ", tool " + std::to_string(tool.way.cost));
  std::vector<int> path;
  for (const auto& t : dijst.lstPiastrelleMinime) path.push_back(t->idPiastrella);
  fuzz::require(path == tool.way.path, "the cheapest way", detail);
  const actors::Player* player = sim.player();
  fuzz::require(player != nullptr && tool.energy && player->energiaIniziale == *tool.energy, "the starting energy", detail);
  return 0;
}
