#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "QuadraticReference.h"
#include "engine/Random.h"
#include "levels/CheapestPath.h"

using levels::BoardGraph;

namespace {

enum Dir { Avanti, Dietro, Sinistra, Destra };

// A square board linked as the tiles would link themselves: each tile lists its four grid
// neighbours unless the neighbour is a hole; a forced tile keeps only its forced side.
struct Board {
  int side;
  std::vector<std::int32_t> weights;
  std::vector<bool> hole;
  std::vector<int> forced;  // -1 free, else the only direction it may be left in
  int start = 0, destination = 0;

  explicit Board(int s)
      : side(s), weights(static_cast<std::size_t>(s * s), 1), hole(static_cast<std::size_t>(s * s), false),
        forced(static_cast<std::size_t>(s * s), -1) {}

  BoardGraph graph() const {
    BoardGraph g;
    const int n = side * side;
    g.links.assign(static_cast<std::size_t>(n), {-1, -1, -1, -1});
    g.weights = weights;
    g.start = start;
    g.destination = destination;
    for (int i = 0; i < n; ++i) {
      if (hole[static_cast<std::size_t>(i)]) continue;
      const int row = i / side, col = i % side;
      // Tile i sits at x = row, z = col: forward is +z (col + 1), right is +x (row + 1).
      const int cand[4] = {col + 1 < side ? i + 1 : -1, col > 0 ? i - 1 : -1, row > 0 ? i - side : -1,
                           row + 1 < side ? i + side : -1};
      for (int d = 0; d < 4; ++d) {
        const int j = cand[d];
        if (j < 0 || hole[static_cast<std::size_t>(j)]) continue;
        const int f = forced[static_cast<std::size_t>(i)];
        if (f != -1 && f != d) continue;
        g.links[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)] = j;
      }
    }
    return g;
  }
};

TEST(CheapestPath, TieBreakingAndSmallBoards) {
  struct Case {
    const char* name;
    std::function<void(Board&)> setup;
    std::int32_t cost;
    std::vector<int> path;
  };
  const std::vector<Case> cases = {
      {"equal ways: the lower node is settled first", [](Board& b) {
         b.destination = 3;
         b.weights = {0, 1, 1, 5};
       }, 6, {1, 0}},
      {"the way through tile 1 closed by forcing it backward", [](Board& b) {
         b.destination = 3;
         b.weights = {0, 1, 1, 5};
         b.forced[1] = Dietro;
       }, 6, {2, 0}},
      {"destination next to the start", [](Board& b) {
         b.destination = 1;
         b.weights = {0, 7, 1, 1};
       }, 7, {0}},
      {"start is the destination", [](Board& b) { b.destination = 0; }, 0, {}},
  };
  for (const auto& c : cases) {
    Board b(2);
    c.setup(b);
    const auto r = levels::findCheapestPath(b.graph());
    EXPECT_EQ(r.cost, c.cost) << c.name;
    EXPECT_EQ(r.path, c.path) << c.name;
  }
}

TEST(CheapestPath, HolesForceTheWayAroundAndUnreachableIsReportedNotLooped) {
  Board b(3);
  b.weights = {0, 1000, 2, 3, 4, 5, 6, 7, 8};
  b.hole[1] = true;
  b.destination = 2;
  auto r = levels::findCheapestPath(b.graph());
  // 0 -> 3 -> 4 -> 5 -> 2: the hole's 1000 never counts.
  EXPECT_EQ(r.cost, 3 + 4 + 5 + 2);
  EXPECT_EQ(r.path, (std::vector<int>{5, 4, 3, 0}));

  b.hole[5] = true;
  b.hole[4] = true;
  r = levels::findCheapestPath(b.graph());
  EXPECT_FALSE(r.reachable());
  EXPECT_TRUE(r.path.empty());
}

TEST(CheapestPath, AgreesWithTheQuadraticSearchOnRandomBoards) {
  engine::Random rnd(2024);
  int reachable = 0;
  for (int round = 0; round < 3000; ++round) {
    // Mostly few distinct weights with zeros, which make ties common (where the two could part);
    // some boards with heavier tiles, whose buckets go round more than once along a way.
    const bool heavy = round % 5 == 4;
    Board b(rnd.range(2, heavy ? 12 : 8));
    const int n = b.side * b.side;
    const int maxWeight = heavy ? rnd.range(5, 40) : rnd.range(1, 4);
    for (int i = 0; i < n; ++i) {
      b.weights[static_cast<std::size_t>(i)] = rnd.range(0, maxWeight + 1);
      b.hole[static_cast<std::size_t>(i)] = rnd.range(0, 8) == 0;
      b.forced[static_cast<std::size_t>(i)] = rnd.range(0, 6) == 0 ? rnd.range(0, 4) : -1;
    }
    b.start = rnd.range(0, n);
    b.destination = rnd.range(0, n);
    b.hole[static_cast<std::size_t>(b.start)] = false;
    b.hole[static_cast<std::size_t>(b.destination)] = false;
    const BoardGraph g = b.graph();
    const auto fast = levels::findCheapestPath(g);
    const auto slow = reference::quadraticCheapestPath(g);
    ASSERT_EQ(fast.cost, slow.cost) << "round " << round;
    ASSERT_EQ(fast.path, slow.path) << "round " << round;
    ASSERT_EQ(fast.costs, slow.costs) << "round " << round;
    ASSERT_EQ(fast.previous, slow.previous) << "round " << round << ": the tile before each, not only on the path";
    reachable += fast.reachable();
  }
  EXPECT_GT(reachable, 1500) << "the random boards should mostly be solvable, or the check says little";
}

// Boards whose buckets hold dozens of tiles at once (weights of 1 and 2 on wide boards, so many
// tiles share each cost and many ways tie), with and without tiles of weight 0.
TEST(CheapestPath, AgreesWithTheQuadraticSearchWhereManyTilesShareACost) {
  engine::Random rnd(77);
  for (int round = 0; round < 24; ++round) {
    Board b(rnd.range(30, 46));
    const int n = b.side * b.side;
    const int lightest = round % 3 == 2 ? 0 : 1;
    for (int i = 0; i < n; ++i) {
      b.weights[static_cast<std::size_t>(i)] = rnd.range(lightest, 3);
      b.hole[static_cast<std::size_t>(i)] = rnd.range(0, 12) == 0;
      b.forced[static_cast<std::size_t>(i)] = rnd.range(0, 15) == 0 ? rnd.range(0, 4) : -1;
    }
    b.start = round % 2 ? rnd.range(0, n) : 0;
    b.destination = n - 1 - rnd.range(0, b.side);
    b.hole[static_cast<std::size_t>(b.start)] = false;
    b.hole[static_cast<std::size_t>(b.destination)] = false;
    const BoardGraph g = b.graph();
    const auto fast = levels::findCheapestPath(g);
    const auto slow = reference::quadraticCheapestPath(g);
    ASSERT_EQ(fast.cost, slow.cost) << "round " << round;
    ASSERT_EQ(fast.path, slow.path) << "round " << round;
    ASSERT_EQ(fast.costs, slow.costs) << "round " << round;
    ASSERT_EQ(fast.previous, slow.previous) << "round " << round;
  }
}

// Boards too large for the quadratic search, checked against what defines the answer when no
// tile but the start weighs 0: the start costs 0; every other tile costs its weight more than the
// cheapest tile that links to it, and its previous tile is the lowest-numbered of those that
// cost that; a tile no reached tile links to is unreached. The board of over a million tiles keeps
// its search state in large pages where the system has them; the smaller one after it reuses that
// state.
TEST(CheapestPath, LargeBoardsMeetTheEquationsOfTheCheapestWays) {
  engine::Random rnd(5);
  for (const int side : {420, 1030, 420}) {
    SCOPED_TRACE(side);
    Board b(side);
    const int n = b.side * b.side;
    for (int i = 0; i < n; ++i) {
      b.weights[static_cast<std::size_t>(i)] = rnd.range(1, 10);
      b.hole[static_cast<std::size_t>(i)] = i != 0 && rnd.range(0, 10) == 0;
      b.forced[static_cast<std::size_t>(i)] = rnd.range(0, 20) == 0 ? rnd.range(0, 4) : -1;
    }
    b.destination = n - 1;
    b.hole[static_cast<std::size_t>(b.destination)] = false;
    const BoardGraph g = b.graph();
    const auto r = levels::findCheapestPath(g);

    constexpr std::int64_t none = levels::kNoWay;
    std::vector<std::int64_t> best(static_cast<std::size_t>(n), none);
    std::vector<int> lowest(static_cast<std::size_t>(n), -1);
    for (int u = 0; u < n; ++u) {
      const std::int32_t cu = r.costs[static_cast<std::size_t>(u)];
      if (cu == levels::kNoWay) continue;
      for (int v : g.links[static_cast<std::size_t>(u)]) {
        if (v < 0) continue;
        const auto vv = static_cast<std::size_t>(v);
        const std::int64_t via = std::int64_t{cu} + g.weights[vv];
        if (via < best[vv] || (via == best[vv] && u < lowest[vv])) {
          best[vv] = via;
          lowest[vv] = u;
        }
      }
    }
    int reached = 0;
    for (int v = 0; v < n; ++v) {
      const auto vv = static_cast<std::size_t>(v);
      if (v == b.start) {
        ASSERT_EQ(r.costs[vv], 0);
        ASSERT_EQ(r.previous[vv], -1);
        continue;
      }
      ASSERT_EQ(r.costs[vv], best[vv]) << "tile " << v;
      ASSERT_EQ(r.previous[vv], lowest[vv]) << "tile " << v;
      reached += best[vv] != none;
    }
    EXPECT_GT(reached, n / 2) << "most of the board should be reached, or the check says little";
    ASSERT_TRUE(r.reachable());
    int at = b.destination;
    for (int p : r.path) {
      ASSERT_EQ(p, r.previous[static_cast<std::size_t>(at)]);
      at = p;
    }
    EXPECT_EQ(at, b.start);
  }
}

// One answer solved into again and again, over boards large and small, solvable or not, with and
// without weights of 0 or too heavy for buckets, holds what a fresh answer holds each time.
TEST(CheapestPath, AnAnswerSolvedIntoAgainHoldsOnlyTheLatestBoard) {
  engine::Random rnd(31);
  const auto randomBoard = [&](int side, int lightest, int heaviest) {
    Board b(side);
    const int n = side * side;
    for (int i = 0; i < n; ++i) {
      b.weights[static_cast<std::size_t>(i)] = rnd.range(lightest, heaviest + 1);
      b.hole[static_cast<std::size_t>(i)] = rnd.range(0, 6) == 0;
    }
    b.start = rnd.range(0, n);
    b.destination = rnd.range(0, n);
    b.hole[static_cast<std::size_t>(b.start)] = false;
    b.hole[static_cast<std::size_t>(b.destination)] = false;
    return b.graph();
  };
  BoardGraph cut = randomBoard(3, 1, 9);
  cut.links.assign(cut.links.size(), {-1, -1, -1, -1});
  cut.start = 0;
  cut.destination = 8;
  BoardGraph mismatched = randomBoard(4, 1, 9);
  mismatched.links.pop_back();
  const std::vector<BoardGraph> boards = {
      randomBoard(40, 1, 2), randomBoard(3, 1, 9),     cut,  randomBoard(36, 0, 2),
      randomBoard(5, 5000, 9000), randomBoard(40, 1, 2), mismatched, randomBoard(2, 0, 1),
      randomBoard(48, 1, 9),      randomBoard(48, 1, 2),
  };
  levels::CheapestPath into;
  for (std::size_t k = 0; k < boards.size(); ++k) {
    levels::findCheapestPath(boards[k], into);
    const auto fresh = levels::findCheapestPath(boards[k]);
    EXPECT_EQ(into.cost, fresh.cost) << "board " << k;
    EXPECT_EQ(into.fullCost, fresh.fullCost) << "board " << k;
    EXPECT_EQ(into.path, fresh.path) << "board " << k;
    EXPECT_EQ(into.costs, fresh.costs) << "board " << k;
    EXPECT_EQ(into.previous, fresh.previous) << "board " << k;
    if (k != 6) {
      const auto slow = reference::quadraticCheapestPath(boards[k]);
      EXPECT_EQ(into.costs, slow.costs) << "board " << k;
      EXPECT_EQ(into.previous, slow.previous) << "board " << k;
    }
  }
  EXPECT_FALSE(levels::findCheapestPath(cut).reachable());
  EXPECT_EQ(levels::findCheapestPath(mismatched).costs, std::vector<std::int32_t>(16, levels::kNoWay));
}

// The solver reports a way past the 32-bit range as no way, for it cannot be paid; its whole cost
// tells such a way from none.
TEST(CheapestPath, TheWholeCostOfTheDestinationTellsAWayTooDearFromNoWay) {
  const auto way = [](std::vector<std::int32_t> weights, std::vector<std::array<int, 4>> links) {
    levels::BoardGraph g;
    g.weights = std::move(weights);
    g.links = std::move(links);
    g.start = 0;
    g.destination = 2;
    return levels::findCheapestPath(g);
  };
  const std::array<int, 4> none{-1, -1, -1, -1};
  const auto dear = way({0, 2000000000, 2000000000}, {{1, -1, -1, -1}, {2, -1, -1, -1}, none});
  EXPECT_FALSE(dear.reachable());
  EXPECT_EQ(dear.fullCost, 4000000000);
  const auto cheap = way({0, 3, 4}, {{1, -1, -1, -1}, {2, -1, -1, -1}, none});
  EXPECT_EQ(cheap.cost, 7);
  EXPECT_EQ(cheap.fullCost, 7);
  const auto cut = way({0, 3, 4}, {{1, -1, -1, -1}, none, none});
  EXPECT_FALSE(cut.reachable());
  EXPECT_EQ(cut.fullCost, -1);
}

}  // namespace
