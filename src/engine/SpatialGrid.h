#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/PagedArray.h"

namespace engine {

// An axis-aligned box given by its lowest and highest corners.
struct Aabb {
  Vec3 min{0.f};
  Vec3 max{0.f};
  friend bool operator==(const Aabb&, const Aabb&) = default;

  static Aabb fromCenter(const Vec3& center, const Vec3& halfExtents) {
    return {center - halfExtents, center + halfExtents};
  }
  Aabb expanded(float margin) const { return {min - Vec3(margin), max + Vec3(margin)}; }
  // Closed boxes: touching faces count as overlapping.
  bool overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  void merge(const Aabb& o) {
    min = glm::min(min, o.min);
    max = glm::max(max, o.max);
  }
};

// A uniform grid of cubic cells over boxes, stored as a hash of the occupied cells, so that what
// is near a box or along a ray is found without looking at every box. The hash is one flat table
// (open addressing) whose cells keep their first few entries in place: a board of a million tiles
// fills millions of cells, which would otherwise each take a node and a list of their own.
//
// Rows of cells are centred on the plane y = 0 rather than bounded by it: the ground things rest
// on lies there, and a flat box on it would otherwise be listed in the rows above and below.
//
// Entries are small dense integer ids chosen by the caller (the physics uses its collider slots).
// Each entry is listed in every cell its box touches; moving an entry within the same cells only
// stores the new box. A box that would cover more than kMaxCellsPerEntry cells (a huge floor) is
// kept in a separate list that every query and ray looks at, so one large box cannot flood the
// hash.
//
// Queries are const but use per-entry stamps to report each entry once: the grid is for one
// thread at a time.
class SpatialGrid {
 public:
  using Id = std::uint32_t;
  // Called for each entry of each cell a ray passes, nearest cell first, each entry once. Returns
  // the distance of the nearest hit found so far (+infinity for none): the walk stops once no
  // later cell can hold anything nearer.
  //
  // A reference to the caller's callable, which must outlive the walk: a ray cast per tile at
  // setup would otherwise allocate a copy of its lambda each time.
  class RayVisitor {
   public:
    template <class F>
      requires(!std::is_same_v<std::remove_cvref_t<F>, RayVisitor>)
    RayVisitor(F&& f)  // NOLINT: converts like a std::function would
        : object_(static_cast<const void*>(&f)), call_([](const void* o, Id id) {
            return (*static_cast<std::remove_reference_t<F>*>(const_cast<void*>(o)))(id);
          }) {}
    float operator()(Id id) const { return call_(object_, id); }

   private:
    const void* object_;
    float (*call_)(const void*, Id);
  };

  static constexpr std::int64_t kMaxCellsPerEntry = 256;

  explicit SpatialGrid(float cellSize = 4.f);
  // The cache of cells points into the grid's own map.
  SpatialGrid(const SpatialGrid&) = delete;
  SpatialGrid& operator=(const SpatialGrid&) = delete;

  float cellSize() const { return cellSize_; }
  std::size_t size() const { return count_; }
  bool contains(Id id) const { return id < entries_.size() && entries_[id].present; }

  // Inserts the entry or moves it to a new box.
  void set(Id id, const Aabb& box);
  // Takes the entry out; nothing happens for an id that is not in the grid.
  void remove(Id id);
  void clear();
  // Makes room in the table for this many cells more than are in use, so that a big batch of
  // boxes about to be set does not grow it step by step.
  void reserveCells(std::size_t more);

  // The region the walk of a ray is clipped to only ever grows while entries move; this shrinks it
  // back to the union of the current boxes (linear in the number of entries).
  void recomputeBounds();

  // Appends every entry whose box overlaps `region` (touching counts), each once, in no
  // particular order.
  // `around` may name an entry whose box the region is, which saves finding its cells.
  static constexpr Id kNoId = ~Id{0};
  void query(const Aabb& region, std::vector<Id>& out, Id around = kNoId) const;

  // Walks the cells along a ray (3D DDA) from `origin` along the unit vector `direction` up to
  // `maxDistance`, calling `visit` for the entries met (see RayVisitor). Large-box entries are
  // visited first.
  void walkRay(const Vec3& origin, const Vec3& direction, float maxDistance, const RayVisitor& visit) const;

 private:
  struct Entry {
    Aabb box;
    std::uint64_t lo = 0;  // its lowest and highest cells, packed as the cells' keys
    std::uint64_t hi = 0;
    bool present = false;
    bool oversize = false;
  };
  // A cell's entries: the first kInline in place, all of them on the heap beyond that.
  class CellIds {
   public:
    CellIds() {}
    CellIds(CellIds&& o) noexcept { take(o); }
    CellIds& operator=(CellIds&& o) noexcept {
      if (this != &o) {
        release();
        take(o);
      }
      return *this;
    }
    CellIds(const CellIds&) = delete;
    CellIds& operator=(const CellIds&) = delete;
    ~CellIds() { release(); }

    const Id* begin() const { return capacity_ > kInline ? heap_ : inline_; }
    const Id* end() const { return begin() + size_; }
    bool empty() const { return size_ == 0; }
    void push(Id id);
    // The last entry takes the place of the one removed.
    void remove(Id id);

   private:
    static constexpr std::uint32_t kInline = 4;
    Id* data() { return capacity_ > kInline ? heap_ : inline_; }
    void take(CellIds& o);
    void release();
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
    union {
      Id inline_[kInline];
      Id* heap_;
    };
  };
  static constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};  // no cell packs to it
  struct Cell {
    std::uint64_t key = kEmptyKey;
    CellIds ids;
  };
  static std::size_t hashOf(std::uint64_t key);

  glm::ivec3 cellOf(const Vec3& p) const;
  // The cell of a key, or null: through a small cache of recent answers in front of the table.
  // Cells stay where they are in the table until one comes or goes (a cell made may grow the
  // table, one erased moves its followers up), so the cache is dropped (by generation) then.
  const Cell* findCell(std::uint64_t key) const;
  const Cell* lookup(std::uint64_t key) const;
  Cell& cellFor(std::uint64_t key);
  void eraseCell(std::size_t at);
  // Twice the places, or `places` (a power of two) when given.
  void growCells(std::size_t places = 0);
  void cellsChanged() { ++cacheGeneration_; }
  void link(Id id, const Entry& e);
  void unlink(Id id, const Entry& e);
  bool seen(Id id, std::uint32_t stamp) const;
  std::uint32_t nextStamp() const;

  float cellSize_;
  float inverseCellSize_;
  PagedArray<Entry> entries_;
  // Per entry, the last query or ray that met it: apart from the entries, so that a ray's checks
  // of the few ids it meets stay within a few cache lines.
  mutable PagedArray<std::uint32_t, 10> stamps_;
  std::vector<Cell> cells_;  // a power of two of places, or none
  std::size_t cellsUsed_ = 0;
  std::vector<Id> oversize_;
  std::size_t count_ = 0;
  std::size_t cellEntries_ = 0;  // entries listed in cells (not oversize)
  Aabb bounds_;                  // holds every cell entry's box while cellEntries_ > 0
  struct CachedCell {
    std::uint64_t key = 0;
    const Cell* cell = nullptr;
    std::uint32_t generation = 0;
  };
  static constexpr std::size_t kCachedCells = 256;
  mutable std::array<CachedCell, kCachedCells> cellCache_{};
  std::uint32_t cacheGeneration_ = 1;
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace engine
