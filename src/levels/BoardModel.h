#pragma once

// The board's rules as plain values, with no engine types: the grid and the links the tiles find,
// what a tile's code makes of it, what a move costs, what each enemy does to the board, and the
// arithmetic of the starting energy and the stars.
//
// The play scene's components hold the board as objects and apply these rules with the game's own
// timing and physics (links found by rays at 1 s, occupation by contact); the level tool, the
// autoplay and the simulator's reports work on `BoardModel` and `MatchModel` alone. Both sides call
// the functions below for every rule, so a rule changed here changes everywhere.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"
#include "levels/WeightCode.h"

namespace levels {

// ---- The grid -------------------------------------------------------------------------------

// Where the tiles of a board stand: tile k in row k / columns and column k % columns, rows along
// +x and columns along +z, 3.5 units apart. A count that is not a square fills its last row partly.
struct BoardGrid {
  static constexpr float kSpacing = 3.5f;

  int tiles = 0;
  int columns = 0;  // the whole numbers c with c < sqrt(tiles), as the board setup lays them out

  static BoardGrid of(int tiles);

  int row(int tile) const { return tile / columns; }
  int column(int tile) const { return tile % columns; }
  bool square() const { return columns * columns == tiles; }
  // The tile next to `tile` that way on the grid; -1 past the board's edge or for NESSUNO.
  int beside(int tile, VICINI d) const;
};

// The direction that leads from a tile to the one beside it; NESSUNO when they are not side by side.
VICINI directionBetween(const BoardGrid& grid, int from, int to);

// ---- Weights --------------------------------------------------------------------------------

// A weight moved into the 32-bit range: enemies may double a weight again and again.
std::int32_t clampWeight(std::int64_t weight);

// Draws a random integer from `from` (included) to `to` (excluded).
using DrawWeight = std::function<std::int32_t(std::int32_t from, std::int32_t to)>;

// The heaviest weight such a draw can give: to - 1, or `from` when the range is empty (the game's
// generator then gives `from`). Drawn into a board, it makes the dearest board a level can deal.
std::int32_t heaviestDraw(std::int32_t from, std::int32_t to);

// The weight a code gives a tile whose weight is `current`: a code with no rule the game knows
// leaves it as it was; a random code draws once; a code with a number that does not read gives 0.
std::int32_t weightFromCode(const WeightCode& code, std::int32_t current, const DrawWeight& draw);

// The weight power-up halves every weight, toward zero.
std::int32_t halvedWeight(std::int32_t weight);

// ---- Enemies --------------------------------------------------------------------------------

enum class EnemyKind { Bunny, Zoe, Elephant };

// "B", "Z", "E" in a level's enemy list.
std::optional<EnemyKind> enemyKindFromLetter(std::string_view letter);
char enemyLetter(EnemyKind kind);

// One entry of a record's nemici ("B-5"): the kind and the tile it is dropped on.
struct EnemyEntry {
  EnemyKind kind = EnemyKind::Bunny;
  int tile = 0;
  std::string text;  // the entry as written
};
// The entries of a nemici text in order; `rejected` gets those that name no kind or no tile index.
std::vector<EnemyEntry> readEnemies(std::string_view nemici, std::vector<std::string>* rejected = nullptr);

// What an enemy does to the board. A bunny makes the tile it lands on 2 heavier; Zoe doubles the
// weights of the neighbours of the tile she lands on and halves those of the tile she leaves; the
// tile an elephant leaves is occupied for good and falls away.
std::int32_t weightOfLandedTile(EnemyKind kind, std::int32_t weight);
bool changesNeighboursOnLanding(EnemyKind kind);
std::int32_t neighbourWeightOnLanding(EnemyKind kind, std::int32_t weight);
bool changesNeighboursOnLeaving(EnemyKind kind);
std::int32_t neighbourWeightOnLeaving(EnemyKind kind, std::int32_t weight);
bool leavesTileFalling(EnemyKind kind);

// How many enemies get their move order in the same frame; the next ones wait a second more each.
inline constexpr int kEnemiesPerTurnGroup = 10;

// ---- Energy and stars -----------------------------------------------------------------------

// 1 + bonus / 100 in 32-bit floating point.
float energyMultiplier(float bonusDifficolta);
// The starting energy: the cheapest cost times the multiplier, truncated toward zero; nothing when
// the product does not fit a 32-bit integer.
std::optional<std::int32_t> startingEnergy(std::int32_t cheapest, float multiplier);
// The energy left at arrival that keeps three stars (t3) and two stars (t2).
struct StarThresholds {
  std::int32_t t3 = 0;
  std::int32_t t2 = 0;
};
StarThresholds starThresholds(std::int32_t startingEnergy, std::int32_t cheapest);
// Stars for the energy left at the destination: 3 from t3 up, 2 from t2 up, 1 from 0 up, 0 below.
int starsFor(std::int64_t energyLeft, std::int64_t t3, std::int64_t t2);

// ---- The board --------------------------------------------------------------------------------

struct TileState {
  WeightCode code;
  std::int32_t weight = 0;
  std::array<int, 4> links{-1, -1, -1, -1};  // by VICINI 0..3, -1 when empty; one-way
  bool hole = false;      // code "N": never found, never entered
  bool occupied = false;  // something stands on it or is on its way there, or an elephant left it
  bool falling = false;   // left by an elephant: occupied for good, gone once it has fallen
  bool gone = false;      // fallen away: an empty slot for every tile that linked to it
};

// The board of a level as its tiles see it once they have found their neighbours.
class BoardModel {
 public:
  // Applies the first dimensione codes in tile order (a random code draws from `draw` in that
  // order, as the board setup does) and links the tiles as their rays find each other: the tile
  // beside each one on the grid unless it is a hole, only the forced direction of a forced tile.
  // Codes missing past the end leave their tiles at weight 0 with no rule.
  static BoardModel fromLevel(const JSLevel& level, const DrawWeight& draw);

  const BoardGrid& grid() const { return grid_; }
  int tileCount() const { return static_cast<int>(tiles_.size()); }
  const TileState& tile(int t) const { return tiles_.at(static_cast<std::size_t>(t)); }
  TileState& tile(int t) { return tiles_.at(static_cast<std::size_t>(t)); }
  // The solver's roles: the highest-numbered start and destination tiles, tile 0 when there is none.
  int start() const { return start_; }
  int destination() const { return destination_; }
  const std::vector<int>& starts() const { return starts_; }
  const std::vector<int>& destinations() const { return destinations_; }

  // The neighbour that way: -1 when the slot is empty, the tile has fallen away, or (unless
  // ignoreOccupied) something occupies it.
  int neighbour(int t, VICINI d, bool ignoreOccupied) const;
  // The link that way while its tile exists; -1 otherwise (what a tile's slot reads as).
  int link(int t, VICINI d) const { return neighbour(t, d, true); }
  // The neighbours an enemy may walk to, in the order it looks: forward, backward, left, right.
  std::vector<int> freeNeighbours(int t) const;

  // The board as the solver sees it: the links to tiles that exist and today's weights.
  BoardGraph graph() const;

  // An enemy lands on a tile (the drop included) and leaves one.
  void land(EnemyKind kind, int t);
  void leave(EnemyKind kind, int t);
  // Tiles left by an elephant have fallen away.
  void fallAway();
  // The weight power-up.
  void halveWeights();

 private:
  BoardGrid grid_;
  std::vector<TileState> tiles_;
  std::vector<int> starts_, destinations_;
  int start_ = 0, destination_ = 0;
};

// ---- A match on the board ---------------------------------------------------------------------

struct EnemyState {
  EnemyKind kind = EnemyKind::Bunny;
  int tile = -1;  // where it stands (or is walking to)
  bool alive = true;
};

// The player and the enemies on a board, turn by turn: a move of the player, then the enemies'
// turn, then everything comes to rest.
class MatchModel {
 public:
  // Chooses an enemy's next tile among its candidates (never empty): the index of the choice.
  using ChooseStep = std::function<std::size_t(std::size_t enemy, const std::vector<int>& candidates)>;

  MatchModel(BoardModel board, std::int64_t energy);

  BoardModel& board() { return board_; }
  const BoardModel& board() const { return board_; }
  int player() const { return player_; }
  std::int64_t energy() const { return energy_; }
  const std::vector<EnemyState>& enemies() const { return enemies_; }

  // The player lands on the start tile and pays its weight.
  void placePlayer();
  // The level's enemies land on their tiles, in the record's order; entries past the board or on
  // a hole are left out.
  void dropEnemies(const std::vector<EnemyEntry>& entries);

  // The player's move that way: the tile entered, or -1 when the swipe is refused (no link, the
  // tile occupied or gone); landing pays the tile's weight.
  int movePlayer(VICINI d);
  // One enemy's walk of a turn.
  struct EnemyStep {
    std::size_t enemy = 0;
    int from = -1, to = -1;
  };
  // The enemies first..first+count-1 choose in order: each picks one of its free neighbours with
  // `choose` and reserves it at once, so no two pick the same tile. An enemy with no free
  // neighbour stays and makes no step.
  std::vector<EnemyStep> chooseSteps(const ChooseStep& choose, std::size_t first, std::size_t count);
  // A walker reaches its new tile, then lets go of its old one; each kind changes the board as it does.
  void arrive(const EnemyStep& step);
  void depart(const EnemyStep& step);
  // The enemies' turn after a move, in groups of ten. The walkers of a group set off together, so
  // every new tile is touched before any old one is let go, and the contacts of one frame come in
  // tile order. (Where each one stood when it set off can shift its contacts by a frame; this is the
  // order when they all start from the middle of their tiles.)
  void enemiesTurn(const ChooseStep& choose);
  // Everything comes to rest: the tiles left by an elephant fall away.
  void settle() { board_.fallAway(); }

 private:
  BoardModel board_;
  std::vector<EnemyState> enemies_;
  int player_ = -1;
  std::int64_t energy_ = 0;
};

}  // namespace levels
