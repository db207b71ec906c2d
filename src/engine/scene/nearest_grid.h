// A uniform grid over the ground plane (x, z) of items at points: the nearest item to a point
// without walking them all, for claims that a crowd makes many times a frame.
//
// Query order: Nearest takes the item whose squared distance glm::dot(p - q, p - q) (in float,
// all three axes) is smallest and below the limit; among equal distances, the one added first.
// Move keeps an item's place in that order; Remove and Add again puts it last, as handing an
// entry back to the end of a list would. The answer does not depend on the grid's cells.
//
// Cells are laid out again (from the items' extent, about one item a cell) when the count has
// grown or shrunk far from what they were laid out for, or many items sit outside them; an item
// outside the cells is kept in the nearest border cell, so it is still found. Slots, cells and
// the order are kept across Clear: a grid that stays within its size never allocates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/scene/math.h"

namespace sky {

template <class T>
class NearestGrid {
 public:
  using Slot = int32_t;
  static constexpr Slot kNone = -1;

  size_t Size() const { return live_; }
  bool Empty() const { return live_ == 0; }

  // Takes every item out; the memory stays for the next round.
  void Clear() {
    slots_.clear();
    free_ = kNone;
    live_ = 0;
    outside_ = 0;
    std::fill(heads_.begin(), heads_.end(), kNone);
    std::fill(counts_.begin(), counts_.end(), 0);
  }

  // Adds `item` at `position`, last in the order; returns its slot (stable until removed).
  Slot Add(T item, Vec3 position) {
    Slot s = free_;
    if (s != kNone) {
      free_ = slots_[static_cast<size_t>(s)].next;
    } else {
      s = static_cast<Slot>(slots_.size());
      slots_.emplace_back();
    }
    Entry& e = slots_[static_cast<size_t>(s)];
    e.item = item;
    e.position = position;
    e.order = nextOrder_++;
    e.live = true;
    ++live_;
    Link(s);
    if (NeedsLayout()) Layout();
    return s;
  }

  // Takes the item in `slot` out; a slot not in use is ignored.
  void Remove(Slot slot) {
    if (!InUse(slot)) return;
    Unlink(slot);
    Entry& e = slots_[static_cast<size_t>(slot)];
    e.live = false;
    e.next = free_;
    free_ = slot;
    --live_;
    if (NeedsLayout()) Layout();
  }

  // The item in `slot` is now at `position`; it keeps its place in the order.
  void Move(Slot slot, Vec3 position) {
    if (!InUse(slot)) return;
    Entry& e = slots_[static_cast<size_t>(slot)];
    e.position = position;
    if (CellOf(position) == e.cell && Outside(position) == e.outside) return;
    Unlink(slot);
    Link(slot);
    if (NeedsLayout()) Layout();
  }

  bool InUse(Slot slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < slots_.size() &&
           slots_[static_cast<size_t>(slot)].live;
  }
  const T& Item(Slot slot) const { return slots_[static_cast<size_t>(slot)].item; }
  Vec3 Position(Slot slot) const { return slots_[static_cast<size_t>(slot)].position; }

  // The slot of the nearest item whose squared distance to `point` is below `limitSquared`
  // (kNone when there is none, or when `point` is not finite).
  Slot Nearest(Vec3 point, float limitSquared = std::numeric_limits<float>::infinity()) const {
    if (live_ == 0 || !Finite(point) || !(limitSquared > 0)) return kNone;
    // Rings of blocks around the point's block; an empty block costs one look at its count.
    const int bx = Column(point.x, x0_, nx_) / kBlock, bz = Column(point.z, z0_, nz_) / kBlock;
    Best best{limitSquared, kNone, 0};
    for (int r = 0;; ++r) {
      const int x0 = std::max(bx - r, 0), x1 = std::min(bx + r, bx_ - 1);
      const int z0 = std::max(bz - r, 0), z1 = std::min(bz + r, bz_ - 1);
      // The ring: the whole rows at its top and bottom, then the two columns between.
      for (int x = x0; x <= x1; ++x) {
        if (bz - r >= 0) VisitBlock(x, bz - r, point, best);
        if (r > 0 && bz + r < bz_) VisitBlock(x, bz + r, point, best);
      }
      for (int z = std::max(bz - r + 1, 0); z <= std::min(bz + r - 1, bz_ - 1); ++z) {
        if (r > 0 && bx - r >= 0) VisitBlock(bx - r, z, point, best);
        if (r > 0 && bx + r < bx_) VisitBlock(bx + r, z, point, best);
      }
      // Every block not yet visited lies in a strip beyond one of the open sides.
      const bool left = x0 > 0, right = x1<bx_ - 1, below = z0> 0, above = z1 < bz_ - 1;
      if (!left && !right && !below && !above) break;  // every block visited
      const float gx0 = ColumnLow(0), gx1 = ColumnHigh(nx_ - 1);
      const float gz0 = RowLow(0), gz1 = RowHigh(nz_ - 1);
      float gap = std::numeric_limits<float>::infinity();
      if (left) gap = std::min(gap, BoxDistance(point, gx0, ColumnLow(x0 * kBlock), gz0, gz1));
      if (right) gap = std::min(gap, BoxDistance(point, BlockHigh(x1, nx_, true), gx1, gz0, gz1));
      if (below) gap = std::min(gap, BoxDistance(point, gx0, gx1, gz0, RowLow(z0 * kBlock)));
      if (above) gap = std::min(gap, BoxDistance(point, gx0, gx1, BlockHigh(z1, nz_, false), gz1));
      // Strictly beyond: an item at exactly the best distance may still come earlier in order.
      if (gap > best.distance) break;
    }
    return best.slot;
  }

 private:
  struct Entry {
    T item{};
    Vec3 position{0};
    uint64_t order = 0;
    int32_t cell = 0;
    Slot prev = kNone, next = kNone;  // in the cell's list; `next` also chains free slots
    bool live = false;
    bool outside = false;  // beyond the cells' extent, kept in a border cell
  };
  struct Best {
    float distance;
    Slot slot;
    uint64_t order;
  };

  // Beyond the cells' extent (a point that is not finite is nowhere, so not beyond).
  bool Outside(Vec3 p) const {
    return Finite(p) && (p.x < x0_ || p.z < z0_ || p.x >= x0_ + static_cast<float>(nx_) * size_ ||
                         p.z >= z0_ + static_cast<float>(nz_) * size_);
  }
  // The column (or row) holding `v`, the border one for any beyond; clamped as a float first,
  // since a far coordinate does not fit an int.
  int Column(float v, float origin, int count) const {
    const float f = std::floor((v - origin) / size_);
    return f >= 0 ? (f < static_cast<float>(count) ? static_cast<int>(f) : count - 1) : 0;
  }
  int32_t CellOf(Vec3 p) const {
    // Not finite: the first cell, where no distance to it is ever below a limit.
    if (!Finite(p)) return 0;
    return Column(p.z, z0_, nz_) * nx_ + Column(p.x, x0_, nx_);
  }

  size_t BlockOf(int32_t cell) const {
    return static_cast<size_t>((cell / nx_) / kBlock * bx_ + (cell % nx_) / kBlock);
  }
  void Link(Slot s) {
    Entry& e = slots_[static_cast<size_t>(s)];
    e.cell = CellOf(e.position);
    e.outside = Outside(e.position);
    if (e.outside) ++outside_;
    if (Finite(e.position)) {
      minX_ = std::min(minX_, e.position.x);
      maxX_ = std::max(maxX_, e.position.x);
      minZ_ = std::min(minZ_, e.position.z);
      maxZ_ = std::max(maxZ_, e.position.z);
    }
    ++counts_[BlockOf(e.cell)];
    Slot& head = heads_[static_cast<size_t>(e.cell)];
    e.prev = kNone;
    e.next = head;
    if (head != kNone) slots_[static_cast<size_t>(head)].prev = s;
    head = s;
  }
  void Unlink(Slot s) {
    Entry& e = slots_[static_cast<size_t>(s)];
    if (e.outside) --outside_;
    --counts_[BlockOf(e.cell)];
    if (e.prev != kNone)
      slots_[static_cast<size_t>(e.prev)].next = e.next;
    else
      heads_[static_cast<size_t>(e.cell)] = e.next;
    if (e.next != kNone) slots_[static_cast<size_t>(e.next)].prev = e.prev;
    e.prev = e.next = kNone;
  }

  // A cell's reach along x (or z): a border cell reaches out to the farthest item beyond it.
  float ColumnLow(int x) const {
    const float edge = x0_ + static_cast<float>(x) * size_;
    return x == 0 ? std::min(edge, minX_) : edge;
  }
  float ColumnHigh(int x) const {
    const float edge = x0_ + static_cast<float>(x + 1) * size_;
    return x == nx_ - 1 ? std::max(edge, maxX_) : edge;
  }
  float RowLow(int z) const {
    const float edge = z0_ + static_cast<float>(z) * size_;
    return z == 0 ? std::min(edge, minZ_) : edge;
  }
  float RowHigh(int z) const {
    const float edge = z0_ + static_cast<float>(z + 1) * size_;
    return z == nz_ - 1 ? std::max(edge, maxZ_) : edge;
  }
  // Squared distance in the plane from `p` to the box, a little short of it: rounding in placing
  // an item and in measuring a cell must never hide one.
  float BoxDistance(Vec3 p, float xLow, float xHigh, float zLow, float zHigh) const {
    const float dx = std::max({xLow - p.x, p.x - xHigh, 0.0f});
    const float dz = std::max({zLow - p.z, p.z - zHigh, 0.0f});
    const float mx = std::max(dx * (1 - 1e-5f) - margin_, 0.0f);
    const float mz = std::max(dz * (1 - 1e-5f) - margin_, 0.0f);
    return mx * mx + mz * mz;
  }

  float BlockHigh(int block, int cells, bool column) const {
    const int last = std::min(block * kBlock + kBlock - 1, cells - 1);
    return column ? ColumnHigh(last) : RowHigh(last);
  }
  void VisitBlock(int x, int z, Vec3 point, Best& best) const {
    if (counts_[static_cast<size_t>(z * bx_ + x)] == 0) return;
    const int cx0 = x * kBlock, cx1 = std::min(cx0 + kBlock, nx_) - 1;
    const int cz0 = z * kBlock, cz1 = std::min(cz0 + kBlock, nz_) - 1;
    if (BoxDistance(point, ColumnLow(cx0), ColumnHigh(cx1), RowLow(cz0), RowHigh(cz1)) >
        best.distance)
      return;
    for (int cz = cz0; cz <= cz1; ++cz)
      for (int cx = cx0; cx <= cx1; ++cx)
        if (heads_[static_cast<size_t>(cz * nx_ + cx)] != kNone) Visit(cx, cz, point, best);
  }
  void Visit(int x, int z, Vec3 point, Best& best) const {
    if (BoxDistance(point, ColumnLow(x), ColumnHigh(x), RowLow(z), RowHigh(z)) > best.distance)
      return;
    for (Slot s = heads_[static_cast<size_t>(z * nx_ + x)]; s != kNone;) {
      const Entry& e = slots_[static_cast<size_t>(s)];
      const Vec3 offset = e.position - point;
      const float d = glm::dot(offset, offset);
      if (d < best.distance || (d == best.distance && best.slot != kNone && e.order < best.order))
        best = {d, s, e.order};
      s = e.next;
    }
  }

  bool NeedsLayout() const {
    const size_t cells = heads_.size();
    return live_ > 4 * cells + 16 || (cells > 64 && live_ * 16 < cells) ||
           outside_ > live_ / 4 + 16;
  }

  // Cells of about one item each over the items' extent.
  void Layout() {
    float minX = std::numeric_limits<float>::infinity(), minZ = minX;
    float maxX = -minX, maxZ = -minX;
    for (const Entry& e : slots_)
      if (e.live && Finite(e.position)) {
        minX = std::min(minX, e.position.x);
        maxX = std::max(maxX, e.position.x);
        minZ = std::min(minZ, e.position.z);
        maxZ = std::max(maxZ, e.position.z);
      }
    if (!(minX <= maxX)) minX = maxX = minZ = maxZ = 0;
    const float w = std::max(maxX - minX, 1e-3f), h = std::max(maxZ - minZ, 1e-3f);
    const float n = static_cast<float>(std::max<size_t>(live_, 1));
    size_ = std::max(std::sqrt(w * h / n), std::max(w, h) / kMaxSide);
    size_ = std::max(size_, 1e-3f);
    nx_ = std::clamp(static_cast<int>(w / size_) + 1, 1, kMaxSide);
    nz_ = std::clamp(static_cast<int>(h / size_) + 1, 1, kMaxSide);
    x0_ = minX;
    z0_ = minZ;
    // Rounding in placing an item and in measuring a cell must never hide it.
    margin_ = size_ * 1e-3f + (std::abs(x0_) + std::abs(z0_) + w + h) * 1e-6f;
    heads_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(nz_), kNone);
    bx_ = (nx_ + kBlock - 1) / kBlock;
    bz_ = (nz_ + kBlock - 1) / kBlock;
    counts_.assign(static_cast<size_t>(bx_) * static_cast<size_t>(bz_), 0);
    outside_ = 0;
    minX_ = minZ_ = std::numeric_limits<float>::infinity();
    maxX_ = maxZ_ = -minX_;
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) Link(static_cast<Slot>(i));
  }

  static constexpr int kMaxSide = 256;
  static constexpr int kBlock = 4;  // cells a side of a block, whose count lets a walk skip it

  std::vector<Entry> slots_;
  std::vector<Slot> heads_ = std::vector<Slot>(1, kNone);
  Slot free_ = kNone;
  size_t live_ = 0;
  size_t outside_ = 0;
  uint64_t nextOrder_ = 0;
  float x0_ = 0, z0_ = 0, size_ = 1, margin_ = 1e-3f;
  // Bounds of every item placed since the cells were laid out (they may have moved on since).
  float minX_ = std::numeric_limits<float>::infinity(), maxX_ = -minX_;
  float minZ_ = std::numeric_limits<float>::infinity(), maxZ_ = -minZ_;
  int nx_ = 1, nz_ = 1;
  std::vector<int32_t> counts_ = std::vector<int32_t>(1, 0);  // items in each block
  int bx_ = 1, bz_ = 1;
};

}  // namespace sky
