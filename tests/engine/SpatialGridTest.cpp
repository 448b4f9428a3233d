#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/SpatialGrid.h"

namespace {

using engine::Aabb;
using engine::SpatialGrid;
using engine::Vec3;

// How far along the unit `dir` from `origin` the ray enters the box (0 from inside it), or
// infinity when it misses.
float entryDistance(const Vec3& origin, const Vec3& dir, const Aabb& box) {
  constexpr float kMiss = std::numeric_limits<float>::infinity();
  float enter = 0.f;
  float exit = kMiss;
  for (int k = 0; k < 3; ++k) {
    if (dir[k] == 0.f) {
      if (origin[k] < box.min[k] || origin[k] > box.max[k]) return kMiss;
      continue;
    }
    float a = (box.min[k] - origin[k]) / dir[k];
    float b = (box.max[k] - origin[k]) / dir[k];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    exit = std::min(exit, b);
  }
  return enter <= exit ? enter : kMiss;
}

// Whether the segment from `origin` along the unit `dir` for `length` passes through the box.
bool segmentCrosses(const Vec3& origin, const Vec3& dir, float length, const Aabb& box) {
  return entryDistance(origin, dir, box) <= length;
}

// Boxes set, moved across cells, grown past the in-place room of a cell, removed and set again,
// while the table of cells grows and closes up after erased cells: every query finds exactly the
// boxes a look at all of them finds, and every ray walk meets every box the ray passes through.
TEST(SpatialGrid, FindsWhatALookAtEveryBoxFindsWhileBoxesComeMoveAndGo) {
  SpatialGrid grid(4.f);
  std::uint64_t rng = 99;
  auto uniform = [&rng](float lo, float hi) {
    rng = rng * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>((rng >> 40) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
  };
  constexpr SpatialGrid::Id kIds = 600;
  std::vector<bool> present(kIds, false);
  std::vector<Aabb> boxes(kIds);
  auto randomBox = [&](bool crowded) {
    // Crowded boxes pile many entries into the same few cells.
    const float spread = crowded ? 6.f : 120.f;
    const Vec3 centre{uniform(-spread, spread), uniform(-2.f, 2.f), uniform(-spread, spread)};
    const float r = uniform(0.1f, 5.f);
    return Aabb::fromCenter(centre, Vec3(r, uniform(0.1f, 1.f), r));
  };
  auto brute = [&](const Aabb& region) {
    std::vector<SpatialGrid::Id> out;
    for (SpatialGrid::Id id = 0; id < kIds; ++id)
      if (present[id] && boxes[id].overlaps(region)) out.push_back(id);
    return out;
  };

  for (int round = 0; round < 40; ++round) {
    for (int k = 0; k < 300; ++k) {
      const auto id = static_cast<SpatialGrid::Id>(uniform(0.f, static_cast<float>(kIds) - 0.01f));
      if (present[id] && uniform(0.f, 1.f) < 0.3f) {
        grid.remove(id);
        present[id] = false;
      } else {
        boxes[id] = present[id] && uniform(0.f, 1.f) < 0.5f
                        ? Aabb{boxes[id].min + Vec3(0.7f, 0.f, -0.4f), boxes[id].max + Vec3(0.7f, 0.f, -0.4f)}
                        : randomBox(round % 3 == 0);
        grid.set(id, boxes[id]);
        present[id] = true;
      }
    }
    ASSERT_EQ(grid.size(), static_cast<std::size_t>(std::count(present.begin(), present.end(), true)));
    // Room made ahead for many cells, between queries, with the cache of found cells full of what
    // earlier ones asked: the next queries must find the cells in their new places.
    if (round % 10 == 5) {
      std::vector<SpatialGrid::Id> warm;
      for (int q = 0; q < 20; ++q) grid.query(Aabb::fromCenter(Vec3(uniform(-120.f, 120.f), 0.f, uniform(-120.f, 120.f)), Vec3(4.f)), warm);
      grid.reserveCells(static_cast<std::size_t>(2000 * round));
    }
    for (int q = 0; q < 60; ++q) {
      // Small regions walk cells; regions larger than what is occupied walk the occupied cells.
      const float r = q % 10 == 0 ? 400.f : uniform(0.f, 12.f);
      const Vec3 c{uniform(-130.f, 130.f), 0.f, uniform(-130.f, 130.f)};
      const Aabb region = Aabb::fromCenter(c, Vec3(r, 3.f, r));
      std::vector<SpatialGrid::Id> found;
      grid.query(region, found);
      std::sort(found.begin(), found.end());
      ASSERT_EQ(found, brute(region)) << "round " << round << " query " << q;
    }
    for (int q = 0; q < 30; ++q) {
      const Vec3 origin{uniform(-130.f, 130.f), uniform(-1.f, 1.f), uniform(-130.f, 130.f)};
      Vec3 dir{uniform(-1.f, 1.f), uniform(-0.05f, 0.05f), uniform(-1.f, 1.f)};
      dir /= std::max(1e-3f, std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z));
      const float length = 150.f;
      // Asking for no early stop, the walk must meet each box the segment passes through.
      std::vector<SpatialGrid::Id> met;
      grid.walkRay(origin, dir, length, [&](SpatialGrid::Id id) {
        met.push_back(id);
        return std::numeric_limits<float>::infinity();
      });
      std::sort(met.begin(), met.end());
      ASSERT_TRUE(std::adjacent_find(met.begin(), met.end()) == met.end()) << "each entry once";
      for (SpatialGrid::Id id = 0; id < kIds; ++id) {
        if (!present[id]) continue;
        // With room for rounding at the faces.
        if (segmentCrosses(origin, dir, length, boxes[id].expanded(-1e-3f))) {
          EXPECT_TRUE(std::binary_search(met.begin(), met.end(), id)) << "round " << round << " id " << id;
        }
      }
    }
  }
  // Emptied entirely, it finds nothing, and filled again it works as before.
  for (SpatialGrid::Id id = 0; id < kIds; ++id) grid.remove(id);
  std::vector<SpatialGrid::Id> none;
  grid.query(Aabb::fromCenter(Vec3(0.f), Vec3(500.f)), none);
  EXPECT_TRUE(none.empty());
  grid.set(7, Aabb::fromCenter(Vec3(1.f), Vec3(1.f)));
  grid.query(Aabb::fromCenter(Vec3(0.f), Vec3(0.5f)), none);
  EXPECT_EQ(none, std::vector<SpatialGrid::Id>{7});
}

// Boxes stacked through many rows of cells, some with faces on the rows' boundaries (y = 2 + 4k
// with rows centred on the ground) and some flat on the ground: rays up, down, level and slanted
// meet every box they pass through, and a walk that stops at the nearest hit found stops at the
// nearest of all.
TEST(SpatialGrid, RaysThroughStackedBoxesMeetTheNearestWhateverTheirSlope) {
  SpatialGrid grid(4.f);
  std::vector<Aabb> boxes;
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z)
      for (int level = -3; level <= 3; ++level) {
        const Vec3 centre{3.5f * static_cast<float>(x), 4.f * static_cast<float>(level), 3.5f * static_cast<float>(z)};
        // Alternately flat on the level, reaching a row boundary, and spanning one.
        const float half = (x + z + level) % 3 == 0 ? 0.25f : ((x + z + level) % 3 == 1 ? 2.f : 3.f);
        if ((x * 7 + z * 3 + level) % 4 == 0) continue;  // gaps, so rays travel
        boxes.push_back(Aabb::fromCenter(centre, Vec3(1.7f, half, 1.7f)));
      }
  for (std::size_t i = 0; i < boxes.size(); ++i) grid.set(static_cast<SpatialGrid::Id>(i), boxes[i]);

  struct Ray {
    Vec3 origin;
    Vec3 dir;
  };
  const Ray rays[] = {
      {{0.3f, 20.f, 0.2f}, {0.f, -1.f, 0.f}},     // straight down through every level
      {{3.6f, -20.f, -6.9f}, {0.f, 1.f, 0.f}},    // straight up
      {{-14.f, 2.f, 0.1f}, {1.f, 0.f, 0.f}},      // level, on a row boundary
      {{-14.f, 0.f, 3.5f}, {1.f, 0.f, 0.f}},      // level, along the ground
      {{0.1f, -6.f, -14.f}, {0.f, 0.f, 1.f}},     // level, on a boundary below the ground
      {{-12.f, 15.f, -12.f}, {0.5f, -0.7f, 0.5f}},  // slanted down across rows and columns
      {{9.f, -15.f, 2.f}, {-0.3f, 0.9f, 0.1f}},   // slanted up
      {{1.f, 30.f, 1.f}, {0.01f, -1.f, 0.02f}},   // nearly vertical
  };
  for (const Ray& r : rays) {
    const Vec3 dir = r.dir / std::sqrt(r.dir.x * r.dir.x + r.dir.y * r.dir.y + r.dir.z * r.dir.z);
    constexpr float kLength = 60.f;
    std::vector<SpatialGrid::Id> met;
    grid.walkRay(r.origin, dir, kLength, [&](SpatialGrid::Id id) {
      met.push_back(id);
      return std::numeric_limits<float>::infinity();
    });
    std::sort(met.begin(), met.end());
    float nearest = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (segmentCrosses(r.origin, dir, kLength, boxes[i].expanded(-1e-3f))) {
        EXPECT_TRUE(std::binary_search(met.begin(), met.end(), static_cast<SpatialGrid::Id>(i)))
            << "ray from " << r.origin.x << "," << r.origin.y << "," << r.origin.z << " box " << i;
      }
      const float d = entryDistance(r.origin, dir, boxes[i]);
      if (d <= kLength) nearest = std::min(nearest, d);
    }
    ASSERT_LT(nearest, kLength) << "each ray hits something";
    float best = std::numeric_limits<float>::infinity();
    grid.walkRay(r.origin, dir, kLength, [&](SpatialGrid::Id id) {
      best = std::min(best, entryDistance(r.origin, dir, boxes[id]));
      return best;
    });
    EXPECT_EQ(best, nearest) << "ray from " << r.origin.x << "," << r.origin.y << "," << r.origin.z;
  }
}

// Room made ahead right after queries and rays filled the cache of found cells: what they find
// next comes from the cells in their new places (a stale cache reads the old table).
TEST(SpatialGrid, MakingRoomAheadKeepsWhatQueriesAndRaysFind) {
  SpatialGrid grid(4.f);
  for (SpatialGrid::Id id = 0; id < 200; ++id)
    grid.set(id, Aabb::fromCenter(Vec3(static_cast<float>(id % 20) * 3.f, 0.f, static_cast<float>(id / 20) * 3.f), Vec3(1.f)));
  const Aabb region = Aabb::fromCenter(Vec3(10.f, 0.f, 10.f), Vec3(3.f));
  auto look = [&] {
    std::vector<SpatialGrid::Id> found;
    grid.query(region, found);
    std::sort(found.begin(), found.end());
    grid.walkRay(Vec3(-5.f, 0.f, 9.f), Vec3(1.f, 0.f, 0.f), 100.f, [&](SpatialGrid::Id id) {
      found.push_back(1000 + id);
      return std::numeric_limits<float>::infinity();
    });
    return found;
  };
  const std::vector<SpatialGrid::Id> before = look();
  ASSERT_FALSE(before.empty());
  for (std::size_t more : {std::size_t{10}, std::size_t{100000}}) {
    grid.reserveCells(more);
    EXPECT_EQ(look(), before) << "after making room for " << more << " cells";
  }
}

}  // namespace
