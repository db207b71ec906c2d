#include "engine/scene/nearest_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "../../../bench/crowd_placement.h"
#include "support/physics_test_world.h"

namespace sky {
namespace {

// The claim as a list walk: the first entry strictly nearer than every earlier one and below the
// limit; entries handed back go to the end.
struct ListClaim {
  struct Entry {
    int item;
    Vec3 position;
  };
  std::vector<Entry> entries;

  int Nearest(Vec3 point, float limit) const {
    int best = -1;
    float bestD = limit;
    for (const Entry& e : entries) {
      const Vec3 offset = e.position - point;
      const float d = glm::dot(offset, offset);
      if (d < bestD) {
        best = e.item;
        bestD = d;
      }
    }
    return best;
  }
};

struct Crowd {
  const char* name;
  uint32_t seed;
  int count;
  float radius;   // of the disc the items stand in
  float lattice;  // > 0: points snapped to this spacing, so many distances tie
  float limit;    // squared
};
void PrintTo(const Crowd& c, std::ostream* os) {
  *os << c.name;
}

class NearestGridCrowdTest : public testing::TestWithParam<Crowd> {};

// Claims, hand-backs, moves (some far outside the crowd) and deaths, driven side by side with the
// list walk: every claim takes the same item.
TEST_P(NearestGridCrowdTest, ClaimsTheSameItemAsTheListWalk) {
  const Crowd c = GetParam();
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<float> unit(-1, 1);
  auto point = [&](float radius) {
    Vec3 p;
    do p = {unit(rng), 0, unit(rng)};
    while (glm::dot(p, p) > 1);
    p *= radius;
    if (c.lattice > 0) p = glm::round(p / c.lattice) * c.lattice;
    return p;
  };
  NearestGrid<int> grid;
  ListClaim list;
  std::vector<NearestGrid<int>::Slot> slotOf;
  for (int i = 0; i < c.count; ++i) {
    const Vec3 p = point(c.radius);
    slotOf.push_back(grid.Add(i, p));
    list.entries.push_back({i, p});
  }
  std::vector<int> claimed;
  int claims = 0;
  for (int step = 0; step < 4 * c.count; ++step) {
    // Asked from inside the crowd and from well beyond it.
    const Vec3 from = point(c.radius * (step % 5 == 0 ? 4.0f : 1.2f));
    const int want = list.Nearest(from, c.limit);
    const NearestGrid<int>::Slot got = grid.Nearest(from, c.limit);
    ASSERT_EQ(got == NearestGrid<int>::kNone ? -1 : grid.Item(got), want)
        << "step " << step << " from " << from.x << "," << from.z;
    const int action = static_cast<int>(rng() % 10);
    if (want >= 0 && action < 6) {  // claimed: off the list
      ++claims;
      grid.Remove(slotOf[static_cast<size_t>(want)]);
      std::erase_if(list.entries, [&](const ListClaim::Entry& e) { return e.item == want; });
      claimed.push_back(want);
    } else if (!claimed.empty() && action < 8) {  // handed back, last in order
      const size_t at = rng() % claimed.size();
      const int item = claimed[at];
      claimed.erase(claimed.begin() + static_cast<std::ptrdiff_t>(at));
      const Vec3 p = point(c.radius);
      slotOf[static_cast<size_t>(item)] = grid.Add(item, p);
      list.entries.push_back({item, p});
    } else if (!list.entries.empty()) {  // one on offer moves, keeping its place
      ListClaim::Entry& e = list.entries[rng() % list.entries.size()];
      e.position = point(c.radius * (action == 9 ? 6.0f : 1.0f));
      grid.Move(slotOf[static_cast<size_t>(e.item)], e.position);
    }
    ASSERT_EQ(grid.Size(), list.entries.size());
  }
  EXPECT_GT(claims, c.count / 2) << "the crowd was claimed down";
}

constexpr float kNoLimit = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Crowds, NearestGridCrowdTest,
    testing::Values(Crowd{"Few", 1, 6, 5, 0, kNoLimit}, Crowd{"Sparse", 2, 60, 40, 0, kNoLimit},
                    Crowd{"Dense", 3, 2000, 10, 0, kNoLimit},
                    Crowd{"DenseLimited", 4, 1500, 10, 0, 4},
                    Crowd{"LatticeTies", 5, 400, 6, 1, kNoLimit},
                    Crowd{"CoarseLatticeTies", 6, 300, 3, 1.5f, 30},
                    Crowd{"ManyLevelsLatticeTies", 9, 3000, 20, 0.5f, kNoLimit},
                    Crowd{"AllOnOnePoint", 7, 50, 0, 1, kNoLimit},
                    Crowd{"Platform", 8, 100, 4, 0, 1000}),
    [](const testing::TestParamInfo<Crowd>& info) { return info.param.name; });

// The crowd benchmark's claim as it was, a nearest query of the physics over living enemies, and
// the grid agree claim after claim while the enemies are claimed and killed one by one.
TEST(NearestGridTest, ClaimsWhatThePhysicsNearestQueryClaimsAsACrowdIsKilled) {
  for (const auto& [allies, enemies] : {std::pair{100, 30}, {1000, 300}, {3000, 900}}) {
    SCOPED_TRACE(allies);
    test::PhysicsWorld w;
    const crowd::Placement placement = crowd::PlaceCrowd(allies, enemies);
    NearestGrid<const SceneObject*> grid;
    std::vector<NearestGrid<const SceneObject*>::Slot> slots;
    for (int i = 0; i < enemies; ++i) {
      const Vec3 at = placement.enemies[static_cast<size_t>(i)];
      const SceneObject& enemy =
          w.Sphere("Enemy" + std::to_string(i), at, 0.5f, test::PhysicsWorld::kEnemy);
      slots.push_back(grid.Add(&enemy, at));
    }
    w.Step();
    std::unordered_set<const SceneObject*> dead;
    const uint32_t mask = 1u << test::PhysicsWorld::kEnemy;
    for (int i = 0; i < allies && dead.size() < static_cast<size_t>(enemies); ++i) {
      const Vec3 from = placement.allies[static_cast<size_t>(i)];
      const Collider* want =
          w.Physics().FindNearest(from, mask, std::numeric_limits<float>::infinity(),
                                  [&](const Collider& c) { return !dead.count(&c.Object()); });
      const auto got = grid.Nearest(from);
      ASSERT_NE(want, nullptr);
      ASSERT_NE(got, NearestGrid<const SceneObject*>::kNone);
      ASSERT_EQ(grid.Item(got), &want->Object()) << "ally " << i;
      // Every third claim kills its enemy, as the fight thins the crowd.
      if (i % 3 == 0) {
        dead.insert(grid.Item(got));
        grid.Remove(got);
      }
    }
  }
}

// Equal distances go to the item added first; a removed and re-added one goes last, a moved one
// keeps its place.
TEST(NearestGridTest, TiesGoToTheEarliestAddedAndMovesKeepTheirPlace) {
  NearestGrid<int> grid;
  const auto a = grid.Add(1, {1, 0, 0});
  const auto b = grid.Add(2, {-1, 0, 0});
  grid.Add(3, {0, 0, 1});
  EXPECT_EQ(grid.Item(grid.Nearest({0, 0, 0})), 1);
  grid.Remove(a);
  const auto a2 = grid.Add(1, {1, 0, 0});
  EXPECT_EQ(grid.Item(grid.Nearest({0, 0, 0})), 2);
  grid.Move(b, {0, 0, -1});
  EXPECT_EQ(grid.Item(grid.Nearest({0, 0, 0})), 2);
  grid.Remove(b);
  grid.Remove(b);  // a second removal is ignored
  EXPECT_EQ(grid.Item(grid.Nearest({0, 0, 0})), 3);
  EXPECT_EQ(grid.Size(), 2u);
  grid.Remove(a2);
  EXPECT_EQ(grid.Nearest({0, 0, 0}, 1.0f), NearestGrid<int>::kNone) << "the limit is exclusive";
  EXPECT_EQ(grid.Item(grid.Nearest({0, 0, 0}, 1.01f)), 3);
}

// Points and positions that are not finite answer none and are never taken.
TEST(NearestGridTest, NonFinitePointsAndPositionsAreNeverTaken) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  NearestGrid<int> grid;
  grid.Add(1, {nan, 0, 0});
  EXPECT_EQ(grid.Nearest({0, 0, 0}), NearestGrid<int>::kNone);
  grid.Add(2, {5, 0, 5});
  EXPECT_EQ(grid.Item(grid.Nearest({0, 0, 0})), 2);
  EXPECT_EQ(grid.Nearest({nan, 0, 0}), NearestGrid<int>::kNone);
  EXPECT_EQ(grid.Nearest({inf, 0, 0}), NearestGrid<int>::kNone);
  EXPECT_EQ(grid.Item(grid.Nearest({1e15f, 0, -1e15f})), 2) << "a far point still finds it";
  grid.Clear();
  EXPECT_TRUE(grid.Empty());
  EXPECT_EQ(grid.Nearest({0, 0, 0}), NearestGrid<int>::kNone);
}

}  // namespace
}  // namespace sky
