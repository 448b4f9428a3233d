#include "engine/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Where a point lies in cells, past its coordinate over the cell size: rows are centred on y = 0.
constexpr float kRowShift[3] = {0.f, 0.5f, 0.f};

// Cells in a run of consecutive places in the table (see hashOf).
constexpr std::uint64_t kRun = 4;

// Cell coordinates are clamped to 21 bits each so that a cell packs into one 64-bit key; with
// cells of a few units that is millions of units in every direction.
constexpr std::int32_t kCellLimit = (1 << 20) - 1;

std::uint64_t packCell(const glm::ivec3& c) {
  auto part = [](std::int32_t v) { return static_cast<std::uint64_t>(v + kCellLimit + 1) & 0x1FFFFFu; };
  return (part(c.x) << 42) | (part(c.y) << 21) | part(c.z);
}

std::int64_t cellCount(const glm::ivec3& lo, const glm::ivec3& hi) {
  return static_cast<std::int64_t>(hi.x - lo.x + 1) * static_cast<std::int64_t>(hi.y - lo.y + 1) *
         static_cast<std::int64_t>(hi.z - lo.z + 1);
}

bool within(const glm::ivec3& c, const glm::ivec3& lo, const glm::ivec3& hi) {
  return c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y && c.z >= lo.z && c.z <= hi.z;
}

glm::ivec3 unpackCell(std::uint64_t key) {
  auto part = [](std::uint64_t bits) { return static_cast<std::int32_t>(bits & 0x1FFFFFu) - (kCellLimit + 1); };
  return {part(key >> 42), part(key >> 21), part(key)};
}

}  // namespace

void SpatialGrid::CellIds::push(Id id) {
  if (size_ == capacity_) {
    const std::uint32_t grown = capacity_ * 2;
    Id* moved = new Id[grown];
    std::copy(begin(), end(), moved);
    const std::uint32_t size = size_;
    release();
    heap_ = moved;
    capacity_ = grown;
    size_ = size;
  }
  data()[size_++] = id;
}

void SpatialGrid::CellIds::remove(Id id) {
  Id* ids = data();
  Id* at = std::find(ids, ids + size_, id);
  if (at == ids + size_) return;
  *at = ids[size_ - 1];
  --size_;
}

void SpatialGrid::CellIds::take(CellIds& o) {
  size_ = o.size_;
  capacity_ = o.capacity_;
  if (capacity_ > kInline) heap_ = o.heap_;
  else std::copy(o.inline_, o.inline_ + size_, inline_);
  o.size_ = 0;
  o.capacity_ = kInline;
}

void SpatialGrid::CellIds::release() {
  if (capacity_ > kInline) delete[] heap_;
  size_ = 0;
  capacity_ = kInline;
}

std::size_t SpatialGrid::hashOf(std::uint64_t key) {
  // Runs of kRun cells along z keep to consecutive places, so that a row of tiles made or searched
  // in order meets the table in order; the runs themselves are scattered by the splitmix64
  // finaliser (neighbouring cells differ in a few low bits of each field). z is the key's lowest
  // field, and its bias leaves the low bits as they are.
  const std::uint64_t within = key & (kRun - 1);
  key &= ~(kRun - 1);
  key += 0x9E3779B97F4A7C15ull;
  key = (key ^ (key >> 30)) * 0xBF58476D1CE4E5B9ull;
  key = (key ^ (key >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::size_t>((key ^ (key >> 31)) + within);
}

SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 0.f ? cellSize : 1.f), inverseCellSize_(1.f / cellSize_) {}

glm::ivec3 SpatialGrid::cellOf(const Vec3& p) const {
  glm::ivec3 c{0};
  for (int k = 0; k < 3; ++k) {
    float f = p[k] * inverseCellSize_ + kRowShift[k];
    if (std::isnan(f)) f = 0.f;
    f = std::clamp(f, -static_cast<float>(kCellLimit), static_cast<float>(kCellLimit));
    // The floor of a value within the clamp: truncation, one down for negative fractions.
    auto i = static_cast<std::int32_t>(f);
    if (static_cast<float>(i) > f) --i;
    c[k] = i;
  }
  return c;
}

const SpatialGrid::Cell* SpatialGrid::findCell(std::uint64_t key) const {
  CachedCell& line = cellCache_[(key ^ (key >> 19) ^ (key >> 40)) & (kCachedCells - 1)];
  if (line.generation == cacheGeneration_ && line.key == key) return line.cell;
  line = {key, lookup(key), cacheGeneration_};
  return line.cell;
}

const SpatialGrid::Cell* SpatialGrid::lookup(std::uint64_t key) const {
  if (cells_.empty()) return nullptr;
  const std::size_t mask = cells_.size() - 1;
  for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
    const Cell& c = cells_[i];
    if (c.key == key) return &c;
    if (c.key == kEmptyKey) return nullptr;
  }
}

void SpatialGrid::reserveCells(std::size_t more) {
  std::size_t places = cells_.empty() ? 64 : cells_.size();
  while (4 * (cellsUsed_ + more) > 3 * places) places *= 2;
  if (places <= cells_.size()) return;
  growCells(places);
  cellsChanged();  // the cells moved
}

void SpatialGrid::growCells(std::size_t places) {
  std::vector<Cell> old = std::move(cells_);
  cells_ = std::vector<Cell>(places != 0 ? places : (old.empty() ? 64 : old.size() * 2));
  const std::size_t mask = cells_.size() - 1;
  for (Cell& c : old) {
    if (c.key == kEmptyKey) continue;
    std::size_t i = hashOf(c.key) & mask;
    while (cells_[i].key != kEmptyKey) i = (i + 1) & mask;
    cells_[i].key = c.key;
    cells_[i].ids = std::move(c.ids);
  }
}

SpatialGrid::Cell& SpatialGrid::cellFor(std::uint64_t key) {
  if (!cells_.empty()) {
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t i = hashOf(key) & mask; cells_[i].key != kEmptyKey; i = (i + 1) & mask)
      if (cells_[i].key == key) return cells_[i];
  }
  // At most three quarters full, so that a search meets an empty place soon.
  if (4 * (cellsUsed_ + 1) > 3 * cells_.size()) growCells();
  cellsChanged();
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = hashOf(key) & mask;
  while (cells_[i].key != kEmptyKey) i = (i + 1) & mask;
  cells_[i].key = key;
  ++cellsUsed_;
  return cells_[i];
}

void SpatialGrid::eraseCell(std::size_t at) {
  // Linear probing without markers of erased places: the cells after it that could sit here move
  // up, so that every search still meets its cell before an empty place.
  const std::size_t mask = cells_.size() - 1;
  std::size_t hole = at;
  for (std::size_t j = (at + 1) & mask; cells_[j].key != kEmptyKey; j = (j + 1) & mask) {
    const std::size_t home = hashOf(cells_[j].key) & mask;
    // The cell at j stays when its home lies cyclically in (hole, j].
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    cells_[hole].key = cells_[j].key;
    cells_[hole].ids = std::move(cells_[j].ids);
    hole = j;
  }
  cells_[hole].key = kEmptyKey;
  cells_[hole].ids = CellIds();
  --cellsUsed_;
  cellsChanged();
}

std::uint32_t SpatialGrid::nextStamp() const {
  if (++stamp_ == 0) {  // wrapped: old stamps could be mistaken for the new one
    for (std::size_t i = 0; i < stamps_.size(); ++i) stamps_[i] = 0;
    stamp_ = 1;
  }
  return stamp_;
}

bool SpatialGrid::seen(Id id, std::uint32_t stamp) const {
  std::uint32_t& s = stamps_[id];
  if (s == stamp) return true;
  s = stamp;
  return false;
}

void SpatialGrid::link(Id id, const Entry& e) {
  if (e.oversize) {
    oversize_.push_back(id);
    return;
  }
  const glm::ivec3 lo = unpackCell(e.lo);
  const glm::ivec3 hi = unpackCell(e.hi);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) {
        cellFor(packCell({x, y, z})).ids.push(id);
      }
  if (cellEntries_++ == 0) bounds_ = e.box;
  else bounds_.merge(e.box);
}

void SpatialGrid::unlink(Id id, const Entry& e) {
  if (e.oversize) {
    std::erase(oversize_, id);
    return;
  }
  const glm::ivec3 lo = unpackCell(e.lo);
  const glm::ivec3 hi = unpackCell(e.hi);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) {
        const Cell* found = lookup(packCell({x, y, z}));
        if (found == nullptr) continue;
        const auto at = static_cast<std::size_t>(found - cells_.data());
        cells_[at].ids.remove(id);
        if (cells_[at].ids.empty()) eraseCell(at);
      }
  --cellEntries_;
}

void SpatialGrid::set(Id id, const Aabb& box) {
  if (id >= entries_.size()) {
    entries_.resize(static_cast<std::size_t>(id) + 1);
    stamps_.resize(static_cast<std::size_t>(id) + 1);
  }
  Entry& e = entries_[id];
  if (e.present && e.box == box) return;  // already merged into the bounds too
  const glm::ivec3 lo = cellOf(box.min);
  const glm::ivec3 hi = cellOf(box.max);
  const bool oversize = cellCount(lo, hi) > kMaxCellsPerEntry;
  const std::uint64_t loKey = packCell(lo);
  const std::uint64_t hiKey = packCell(hi);
  if (e.present && e.oversize == oversize && (oversize || (e.lo == loKey && e.hi == hiKey))) {
    e.box = box;
    if (!oversize) bounds_.merge(box);
    return;
  }
  if (e.present) unlink(id, e);
  else ++count_;
  e.box = box;
  e.lo = loKey;
  e.hi = hiKey;
  e.oversize = oversize;
  e.present = true;
  link(id, e);
}

void SpatialGrid::remove(Id id) {
  if (!contains(id)) return;
  Entry& e = entries_[id];
  unlink(id, e);
  e.present = false;
  --count_;
}

void SpatialGrid::clear() {
  entries_.clear();
  stamps_.clear();
  cells_.clear();
  cellsUsed_ = 0;
  cellsChanged();
  oversize_.clear();
  count_ = 0;
  cellEntries_ = 0;
  bounds_ = {};
}

void SpatialGrid::recomputeBounds() {
  bool first = true;
  entries_.forEach([&](const Entry& e) {
    if (!e.present || e.oversize) return;
    if (first) bounds_ = e.box;
    else bounds_.merge(e.box);
    first = false;
  });
}

void SpatialGrid::query(const Aabb& region, std::vector<Id>& out, Id around) const {
  const std::uint32_t stamp = nextStamp();
  auto consider = [&](Id id) {
    if (seen(id, stamp)) return;
    if (entries_[id].box.overlaps(region)) out.push_back(id);
  };
  for (Id id : oversize_) consider(id);
  if (cellsUsed_ == 0) return;
  // An entry's own box needs no new cell range: it has one.
  const Entry* self = nullptr;
  if (around != kNoId && contains(around) && !entries_[around].oversize && entries_[around].box == region)
    self = &entries_[around];
  const glm::ivec3 lo = self ? unpackCell(self->lo) : cellOf(region.min);
  const glm::ivec3 hi = self ? unpackCell(self->hi) : cellOf(region.max);
  if (cellCount(lo, hi) > static_cast<std::int64_t>(cellsUsed_)) {
    // A region larger than what is occupied: walking the occupied cells is cheaper.
    for (const Cell& cell : cells_)
      if (cell.key != kEmptyKey && within(unpackCell(cell.key), lo, hi))
        for (Id id : cell.ids) consider(id);
    return;
  }
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) {
        const Cell* cell = findCell(packCell({x, y, z}));
        if (cell == nullptr) continue;
        for (Id id : cell->ids) consider(id);
      }
}

void SpatialGrid::walkRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                          const RayVisitor& visit) const {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::uint32_t stamp = nextStamp();
  float best = kInf;
  auto visitOnce = [&](Id id) {
    if (seen(id, stamp)) return;
    best = visit(id);
  };
  for (Id id : oversize_) visitOnce(id);
  if (cellEntries_ == 0) return;

  // Clip the ray to the region the cell entries occupy, so that a long ray does not walk empty
  // space and an infinite one ends.
  float t0 = 0.f;
  float t1 = maxDistance;
  for (int k = 0; k < 3; ++k) {
    if (direction[k] == 0.f) {
      if (origin[k] < bounds_.min[k] || origin[k] > bounds_.max[k]) return;
      continue;
    }
    const float inv = 1.f / direction[k];
    float ta = (bounds_.min[k] - origin[k]) * inv;
    float tb = (bounds_.max[k] - origin[k]) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (!(t0 <= t1)) return;

  const glm::ivec3 lo = cellOf(bounds_.min);
  const glm::ivec3 hi = cellOf(bounds_.max);
  glm::ivec3 cell = glm::clamp(cellOf(origin + direction * t0), lo, hi);
  glm::ivec3 step{0};
  Vec3 tMax{kInf};
  Vec3 tDelta{kInf};
  for (int k = 0; k < 3; ++k) {
    if (direction[k] > 0.f) {
      step[k] = 1;
      tMax[k] = ((static_cast<float>(cell[k] + 1) - kRowShift[k]) * cellSize_ - origin[k]) / direction[k];
      tDelta[k] = cellSize_ / direction[k];
    } else if (direction[k] < 0.f) {
      step[k] = -1;
      tMax[k] = ((static_cast<float>(cell[k]) - kRowShift[k]) * cellSize_ - origin[k]) / direction[k];
      tDelta[k] = -cellSize_ / direction[k];
    }
  }
  // A hit this close to a cell boundary may, after rounding, belong to the next cell; look there
  // too so that ties are settled the same way whatever the grid.
  const float margin = cellSize_ * 1e-4f;
  for (;;) {
    if (const Cell* found = findCell(packCell(cell)))
      for (Id id : found->ids) visitOnce(id);
    int axis = 0;
    if (tMax[1] < tMax[axis]) axis = 1;
    if (tMax[2] < tMax[axis]) axis = 2;
    const float exit = tMax[axis];
    if (best < exit - margin || exit > t1) return;
    cell[axis] += step[axis];
    if (cell[axis] < lo[axis] || cell[axis] > hi[axis]) return;
    tMax[axis] += tDelta[axis];
  }
}

}  // namespace engine
