// Inside the physics module only: the small spheres of one layer by the ground cell (x, z) of
// their centre, each cell's list in the order its spheres became live. A sphere query looks only
// at the cells its reach covers and meets their spheres in the order it reports them, so it may
// stop at the first it takes: a strike in a dense crowd costs about what one in a sparse one does.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/collider_proxy.h"

namespace sky::detail {

class SphereGrid {
 public:
  // What a query tests a sphere by, kept in its cell so a walk reads no proxies.
  struct Item {
    float x, y, z;
    float radius;
    uint32_t serial;
    bool trigger;
    ColliderProxy* proxy;
    btVector3 Centre() const { return {x, y, z}; }
  };

  // A cell's side, and the largest world radius a sphere may have to be held here (larger ones
  // stay in the query trees): a query reaches this much farther than its own radius.
  static constexpr float kCell = 1;
  static constexpr float kMaxRadius = 1;
  // Room made at the first sphere, so that a platform's fight rarely makes cells or grows them.
  static constexpr size_t kFirstCells = 1024;
  static constexpr size_t kCellReserve = 16;
  // The key of a centre that is not finite: beyond the clamped columns, so no query reaches it.
  static constexpr uint64_t kNowhere = 0x7FFFFFFF7FFFFFFFull;

  static bool Holds(const ColliderProxy& p) {
    return p.built.kind == Collider::Shape::Kind::Sphere && p.radius <= kMaxRadius;
  }

  static uint64_t KeyOf(const btVector3& centre) {
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.z())) return kNowhere;
    return Pack(Column(centre.x()), Column(centre.z()));
  }

  bool Empty() const { return count_ == 0; }
  // The largest radius held since the grid was last empty: how far past a query's own radius
  // a centre may lie and still overlap it.
  float MaxRadius() const { return maxRadius_; }

  // Into the cell of `key`, in serial order.
  void Insert(ColliderProxy& p, uint64_t key) {
    const size_t cell = FindOrAdd(key);
    std::vector<Item>& items = cells_[cell].items;
    const auto at = std::lower_bound(items.begin(), items.end(), p.serial, BySerial);
    p.gridHint = static_cast<int32_t>(at - items.begin());
    items.insert(at, ItemOf(p));
    p.gridKey = key;
    p.gridCell = static_cast<int32_t>(cell);
    maxRadius_ = std::max(maxRadius_, p.radius);
    ++count_;
  }

  // The sphere moved within its cell, or changed radius or kind.
  void Refresh(ColliderProxy& p) {
    Item* item = Locate(p);
    if (!item) return;
    *item = ItemOf(p);
    maxRadius_ = std::max(maxRadius_, p.radius);
  }

  void Remove(ColliderProxy& p) {
    Item* item = Locate(p);
    if (!item) return;
    std::vector<Item>& items = cells_[static_cast<size_t>(p.gridCell)].items;
    items.erase(items.begin() + (item - items.data()));
    if (--count_ == 0) maxRadius_ = 0;
  }

  // Calls `visit(items)` for every non-empty cell that a centre within `reach` of (x, z) in the
  // ground plane may lie in, in no particular order.
  template <class F>
  void ForCells(float x, float z, float reach, F&& visit) const {
    if (count_ == 0 || !(reach >= 0)) return;
    const int32_t cx0 = Column(x - reach), cx1 = Column(x + reach);
    const int32_t cz0 = Column(z - reach), cz1 = Column(z + reach);
    // A cell whose nearest point is beyond the reach holds nothing it wants. Far out, where a
    // float no longer tells every cell's edge, every cell in the box counts.
    auto reached = [&](int32_t cx, int32_t cz) {
      constexpr int32_t kExact = 1 << 22;
      if (std::abs(cx) >= kExact || std::abs(cz) >= kExact) return true;
      const float lx = static_cast<float>(cx) * kCell, lz = static_cast<float>(cz) * kCell;
      const float dx = std::max({lx - x, x - (lx + kCell), 0.0f});
      const float dz = std::max({lz - z, z - (lz + kCell), 0.0f});
      return dx * dx + dz * dz <= reach * reach;
    };
    const uint64_t span = uint64_t(int64_t{cx1} - cx0 + 1) * uint64_t(int64_t{cz1} - cz0 + 1);
    if (span > cells_.size()) {
      // A wide query: walking the cells there are beats looking up every one it covers.
      for (const Cell& c : cells_) {
        if (c.items.empty() || c.key == kNowhere) continue;
        const auto cx = static_cast<int32_t>(static_cast<uint32_t>(c.key >> 32));
        const auto cz = static_cast<int32_t>(static_cast<uint32_t>(c.key));
        if (cx >= cx0 && cx <= cx1 && cz >= cz0 && cz <= cz1 && reached(cx, cz)) visit(c.items);
      }
      return;
    }
    for (int32_t cx = cx0; cx <= cx1; ++cx)
      for (int32_t cz = cz0; cz <= cz1; ++cz) {
        if (!reached(cx, cz)) continue;
        if (const int32_t i = Find(Pack(cx, cz));
            i >= 0 && !cells_[static_cast<size_t>(i)].items.empty())
          visit(cells_[static_cast<size_t>(i)].items);
      }
  }

 private:
  struct Cell {
    uint64_t key;
    std::vector<Item> items;  // by serial
  };

  static bool BySerial(const Item& item, uint32_t serial) { return item.serial < serial; }
  static Item ItemOf(const ColliderProxy& p) {
    const btVector3& o = p.bullet.getWorldTransform().getOrigin();
    return {o.x(), o.y(), o.z(), p.radius, p.serial, p.trigger, const_cast<ColliderProxy*>(&p)};
  }
  // Where it was last found, or a step off when others came or went before it; else searched.
  Item* Locate(ColliderProxy& p) {
    if (p.gridCell < 0 || static_cast<size_t>(p.gridCell) >= cells_.size()) return nullptr;
    std::vector<Item>& items = cells_[static_cast<size_t>(p.gridCell)].items;
    for (const int32_t at : {p.gridHint, p.gridHint - 1, p.gridHint + 1})
      if (at >= 0 && static_cast<size_t>(at) < items.size() &&
          items[static_cast<size_t>(at)].proxy == &p) {
        p.gridHint = at;
        return &items[static_cast<size_t>(at)];
      }
    const auto at = std::lower_bound(items.begin(), items.end(), p.serial, BySerial);
    if (at == items.end() || at->proxy != &p) return nullptr;
    p.gridHint = static_cast<int32_t>(at - items.begin());
    return &*at;
  }

  // Far coordinates share the border columns, so every centre has one.
  static constexpr int32_t kLimit = 1 << 30;
  static int32_t Column(float v) {
    const float f = std::floor(v / kCell);
    return static_cast<int32_t>(
        std::clamp(f, -static_cast<float>(kLimit), static_cast<float>(kLimit)));
  }
  static uint64_t Pack(int32_t x, int32_t z) {
    return uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(z);
  }
  size_t Home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  int32_t Find(uint64_t key) const {
    if (table_.empty()) return -1;
    const size_t mask = table_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      const int32_t index = table_[i];
      if (index < 0) return -1;
      if (cells_[static_cast<size_t>(index)].key == key) return index;
    }
  }

  // Cells are kept once made, emptied or not: a crowd walking back and forth reuses them. A cell
  // is made with the rest of its block of ground, so that a fight spreading over a platform the
  // first figures there reached makes no cells, and allocates nothing, while it goes on.
  static constexpr int32_t kBlock = 8;  // cells a side
  size_t FindOrAdd(uint64_t key) {
    if (const int32_t i = Find(key); i >= 0) return static_cast<size_t>(i);
    if (key == kNowhere) return Add(key);
    const auto x0 = static_cast<int32_t>(static_cast<uint32_t>(key >> 32)) & ~(kBlock - 1);
    const auto z0 = static_cast<int32_t>(static_cast<uint32_t>(key)) & ~(kBlock - 1);
    size_t found = 0;
    for (int32_t x = x0; x < x0 + kBlock; ++x)
      for (int32_t z = z0; z < z0 + kBlock; ++z) {
        const uint64_t k = Pack(x, z);
        const int32_t i = Find(k);
        const size_t cell = i >= 0 ? static_cast<size_t>(i) : Add(k);
        if (k == key) found = cell;
      }
    return found;
  }
  size_t Add(uint64_t key) {
    if ((cells_.size() + 1) * 2 > table_.size()) Grow();
    cells_.push_back({key, {}});
    // Roomy from the start: a crowd walking in then grows it rarely, if ever.
    cells_.back().items.reserve(kCellReserve);
    Place(static_cast<int32_t>(cells_.size() - 1));
    return cells_.size() - 1;
  }

  void Grow() {
    const size_t size = std::max<size_t>(2 * kFirstCells, table_.size() * 2);
    // The cells' room grows with the table's, in the same call.
    cells_.reserve(size / 2);
    table_.assign(size, -1);
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    for (size_t i = 0; i < cells_.size(); ++i) Place(static_cast<int32_t>(i));
  }

  void Place(int32_t index) {
    const size_t mask = table_.size() - 1;
    size_t i = Home(cells_[static_cast<size_t>(index)].key);
    while (table_[i] >= 0) i = (i + 1) & mask;
    table_[i] = index;
  }

  std::vector<Cell> cells_;
  std::vector<int32_t> table_;  // open addressing into cells_; -1 is free
  int shift_ = 64;
  size_t count_ = 0;
  float maxRadius_ = 0;
};

}  // namespace sky::detail
