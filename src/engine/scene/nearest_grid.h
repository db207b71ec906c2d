// A uniform grid over the ground plane (x, z) of items at points, with counts over blocks of 4x4
// cells and over squares of 2x2, 4x4, ... blocks above them: the nearest item to a point without
// walking them all, for claims that a crowd makes many times a frame.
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
#include <array>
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
    places_.clear();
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
      free_ = places_[static_cast<size_t>(s)].next;
    } else {
      s = static_cast<Slot>(slots_.size());
      slots_.emplace_back();
      places_.emplace_back();
    }
    Entry& e = slots_[static_cast<size_t>(s)];
    e.item = item;
    places_[static_cast<size_t>(s)].position = position;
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
    places_[static_cast<size_t>(slot)].next = free_;
    free_ = slot;
    --live_;
    if (NeedsLayout()) Layout();
  }

  // The item in `slot` is now at `position`; it keeps its place in the order.
  void Move(Slot slot, Vec3 position) {
    if (!InUse(slot)) return;
    const Entry& e = slots_[static_cast<size_t>(slot)];
    places_[static_cast<size_t>(slot)].position = position;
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
  Vec3 Position(Slot slot) const { return places_[static_cast<size_t>(slot)].position; }

  // The slot of the nearest item whose squared distance to `point` is below `limitSquared`
  // (kNone when there is none, or when `point` is not finite).
  Slot Nearest(Vec3 point, float limitSquared = std::numeric_limits<float>::infinity()) const {
    if (live_ == 0 || !Finite(point) || !(limitSquared > 0)) return kNone;
    // Up from the point's cell through the squares holding it, each time searching the other
    // quarters of the square above, until the best so far lies within the square searched: near
    // items end a claim low down, and a square emptied of items costs one look at its count, so
    // a claim costs about the same in a dense crowd, a sparse one or one emptied near the point.
    Best best{limitSquared, kNone};
    const int bx = Column(point.x, x0_, nx_) / kBlock, bz = Column(point.z, z0_, nz_) / kBlock;
    if (counts_[static_cast<size_t>(bz * levels_[0].nx + bx)] > 0) VisitBlock(bx, bz, point, best);
    for (int k = 1; k < levelCount_; ++k) {
      if (Encloses(k - 1, bx >> (k - 1), bz >> (k - 1), point, best.distance)) break;
      Node stack[kStack];
      int top = Quarters({0, k, bx >> k, bz >> k}, point, best.distance, stack, bx >> (k - 1),
                         bz >> (k - 1));
      while (top > 0) {
        const Node n = stack[--top];
        // Strictly beyond: an item at exactly the best distance may still come earlier in order.
        if (n.distance > best.distance) continue;
        if (n.level == 0)
          VisitBlock(n.x, n.z, point, best);
        else
          top += Quarters(n, point, best.distance, stack + top);
      }
    }
    return best.slot;
  }

 private:
  struct Entry {
    T item{};
    uint64_t order = 0;
    int32_t cell = 0;
    Slot prev = kNone;  // in the cell's list
    bool live = false;
    bool outside = false;  // beyond the cells' extent, kept in a border cell
  };
  // What a claim's walk of a cell reads, apart, so that a line holds four items' worth.
  struct Place {
    Vec3 position{0};
    Slot next = kNone;  // in the cell's list; also chains free slots
  };
  struct Best {
    float distance;
    Slot slot;
  };
  // A square of 2^level blocks a side (cut short at the far borders) at (x, z) of its level.
  struct Node {
    float distance;  // squared, to its cells' reach: no item in it is nearer
    int level;
    int x, z;
  };
  struct Level {
    int offset;  // of its counts in counts_
    int nx, nz;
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

  // The counts of every square above the cell (a cell's own list tells whether it is empty).
  void Count(int32_t cell, int32_t delta) {
    const int x = (cell % nx_) / kBlock, z = (cell / nx_) / kBlock;
    for (int k = 0; k < levelCount_; ++k) {
      const Level& l = levels_[static_cast<size_t>(k)];
      counts_[static_cast<size_t>(l.offset + (z >> k) * l.nx + (x >> k))] += delta;
    }
  }
  void Link(Slot s) {
    Entry& e = slots_[static_cast<size_t>(s)];
    Place& place = places_[static_cast<size_t>(s)];
    const Vec3 position = place.position;
    e.cell = CellOf(position);
    e.outside = Outside(position);
    if (e.outside) ++outside_;
    if (Finite(position)) {
      minX_ = std::min(minX_, position.x);
      maxX_ = std::max(maxX_, position.x);
      minZ_ = std::min(minZ_, position.z);
      maxZ_ = std::max(maxZ_, position.z);
    }
    Count(e.cell, 1);
    Slot& head = heads_[static_cast<size_t>(e.cell)];
    e.prev = kNone;
    place.next = head;
    if (head != kNone) slots_[static_cast<size_t>(head)].prev = s;
    head = s;
  }
  void Unlink(Slot s) {
    Entry& e = slots_[static_cast<size_t>(s)];
    Place& place = places_[static_cast<size_t>(s)];
    if (e.outside) --outside_;
    Count(e.cell, -1);
    if (e.prev != kNone)
      places_[static_cast<size_t>(e.prev)].next = place.next;
    else
      heads_[static_cast<size_t>(e.cell)] = place.next;
    if (place.next != kNone) slots_[static_cast<size_t>(place.next)].prev = e.prev;
    e.prev = place.next = kNone;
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

  float NodeDistance(int level, int x, int z, Vec3 point) const {
    const int cx0 = (x << level) * kBlock, cx1 = std::min(((x + 1) << level) * kBlock, nx_) - 1;
    const int cz0 = (z << level) * kBlock, cz1 = std::min(((z + 1) << level) * kBlock, nz_) - 1;
    return BoxDistance(point, ColumnLow(cx0), ColumnHigh(cx1), RowLow(cz0), RowHigh(cz1));
  }
  // The quarters of `n` that hold items and may hold one within `limit`, but the one at
  // (skipX, skipZ), written to `out` farthest first, so the nearest is taken off a stack next.
  int Quarters(Node n, Vec3 point, float limit, Node* out, int skipX = -1, int skipZ = -1) const {
    const Level& below = levels_[static_cast<size_t>(n.level - 1)];
    int found = 0;
    for (int z = 2 * n.z; z <= std::min(2 * n.z + 1, below.nz - 1); ++z)
      for (int x = 2 * n.x; x <= std::min(2 * n.x + 1, below.nx - 1); ++x) {
        if ((x == skipX && z == skipZ) ||
            counts_[static_cast<size_t>(below.offset + z * below.nx + x)] == 0)
          continue;
        const float d = NodeDistance(n.level - 1, x, z, point);
        if (d > limit) continue;
        int at = found++;
        for (; at > 0 && out[at - 1].distance < d; --at) out[at] = out[at - 1];
        out[at] = {d, n.level - 1, x, z};
      }
    return found;
  }
  // Whether every item outside the square is strictly farther from `point` than `limit`: each
  // of its sides with cells beyond is that far off (a side on the grid's border has none).
  bool Encloses(int level, int x, int z, Vec3 point, float limit) const {
    const int cx0 = (x << level) * kBlock, cx1 = std::min(((x + 1) << level) * kBlock, nx_) - 1;
    const int cz0 = (z << level) * kBlock, cz1 = std::min(((z + 1) << level) * kBlock, nz_) - 1;
    float gap = std::numeric_limits<float>::infinity();
    auto side = [&](float d) {
      const float m = std::max(d * (1 - 1e-5f) - margin_, 0.0f);
      gap = std::min(gap, m * m);
    };
    if (cx0 > 0) side(point.x - (x0_ + static_cast<float>(cx0) * size_));
    if (cx1 < nx_ - 1) side(x0_ + static_cast<float>(cx1 + 1) * size_ - point.x);
    if (cz0 > 0) side(point.z - (z0_ + static_cast<float>(cz0) * size_));
    if (cz1 < nz_ - 1) side(z0_ + static_cast<float>(cz1 + 1) * size_ - point.z);
    return gap > limit;
  }
  void VisitBlock(int x, int z, Vec3 point, Best& best) const {
    const int cx0 = x * kBlock, cx1 = std::min(cx0 + kBlock, nx_) - 1;
    const int cz0 = z * kBlock, cz1 = std::min(cz0 + kBlock, nz_) - 1;
    for (int cz = cz0; cz <= cz1; ++cz)
      for (int cx = cx0; cx <= cx1; ++cx)
        if (heads_[static_cast<size_t>(cz * nx_ + cx)] != kNone &&
            BoxDistance(point, ColumnLow(cx), ColumnHigh(cx), RowLow(cz), RowHigh(cz)) <=
                best.distance)
          VisitCell(cx, cz, point, best);
  }
  void VisitCell(int x, int z, Vec3 point, Best& best) const {
    for (Slot s = heads_[static_cast<size_t>(z * nx_ + x)]; s != kNone;) {
      const Place& at = places_[static_cast<size_t>(s)];
      const Vec3 offset = at.position - point;
      const float d = glm::dot(offset, offset);
      if (d < best.distance ||
          (d == best.distance && best.slot != kNone &&
           slots_[static_cast<size_t>(s)].order < slots_[static_cast<size_t>(best.slot)].order))
        best = {d, s};
      s = at.next;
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
      if (e.live && Finite(places_[static_cast<size_t>(&e - slots_.data())].position)) {
        const Vec3 p = places_[static_cast<size_t>(&e - slots_.data())].position;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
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
    LayLevels();
    outside_ = 0;
    minX_ = minZ_ = std::numeric_limits<float>::infinity();
    maxX_ = maxZ_ = -minX_;
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) Link(static_cast<Slot>(i));
  }

  // Squares of 2x2 of the level below, up to one over every cell.
  void LayLevels() {
    int offset = 0, w = (nx_ + kBlock - 1) / kBlock, h = (nz_ + kBlock - 1) / kBlock;
    levelCount_ = 0;
    for (;;) {
      levels_[static_cast<size_t>(levelCount_++)] = {offset, w, h};
      offset += w * h;
      if (w == 1 && h == 1) break;
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
    counts_.assign(static_cast<size_t>(offset), 0);
  }

  static constexpr int kMaxSide = 256;
  static constexpr int kBlock = 4;      // cells a side of the finest counted square
  static constexpr int kMaxLevels = 8;  // 64 blocks a side halve to 1 in 6 steps
  // A node is taken off before its quarters go on, so each level leaves at most three waiting.
  static constexpr int kStack = 3 * kMaxLevels + 1;
  static_assert((kMaxSide + kBlock - 1) / kBlock <= 1 << (kMaxLevels - 1), "levels too few");

  std::vector<Entry> slots_;
  std::vector<Place> places_;  // by slot, as slots_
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
  // Items in each square of every level, the blocks' first.
  std::vector<int32_t> counts_ = std::vector<int32_t>(1, 0);
  std::array<Level, kMaxLevels> levels_{{{0, 1, 1}}};  // the first over blocks of cells
  int levelCount_ = 1;
};

}  // namespace sky
