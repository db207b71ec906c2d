#include "engine/scene/live_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace sky {
namespace {

struct Member {
  int id = 0;
  int index = -1;
};

// Every member's stored index must name its own place.
void ExpectConsistent(const LiveList<Member>& list) {
  for (size_t i = 0; i < list.Size(); ++i) {
    ASSERT_NE(list.Items()[i], nullptr);
    EXPECT_EQ(list.Items()[i]->index, static_cast<int>(i));
  }
}

TEST(LiveListTest, RemovalKeepsEveryStoredIndexRight) {
  std::vector<Member> m(6);
  LiveList<Member> list(8);
  for (int i = 0; i < 6; ++i) {
    m[i].id = i;
    list.Add(&m[i], m[i].index);
  }
  list.Add(&m[2], m[2].index);  // twice is once
  EXPECT_EQ(list.Size(), 6u);
  for (int doomed : {0, 5, 2}) {
    list.Remove(m[doomed].index);
    EXPECT_EQ(m[doomed].index, -1);
    ExpectConsistent(list);
  }
  list.Remove(m[0].index);  // already out: nothing happens
  EXPECT_EQ(list.Size(), 3u);
}

TEST(LiveListTest, AWalkNeitherSkipsNorRepeatsWhatChangesDuringIt) {
  std::vector<Member> m(8);
  LiveList<Member> list(8);
  for (int i = 0; i < 5; ++i) {
    m[i].id = i;
    list.Add(&m[i], m[i].index);
  }
  m[5].id = 5;
  std::vector<int> visited;
  list.ForEach([&](Member& x) {
    visited.push_back(x.id);
    if (x.id == 1) {
      list.Remove(m[0].index);      // already visited
      list.Remove(m[3].index);      // not yet: must not be visited
      list.Remove(m[1].index);      // itself
      list.Add(&m[5], m[5].index);  // waits for the next walk
    }
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 4}));
  ExpectConsistent(list);
  std::vector<int> next;
  list.ForEach([&](Member& x) { next.push_back(x.id); });
  std::sort(next.begin(), next.end());
  EXPECT_EQ(next, (std::vector<int>{2, 4, 5}));
}

TEST(LiveListTest, AKeptListWalksInTheOrderMembersCameAlive) {
  std::vector<Member> m(6);
  LiveList<Member> list(8, LiveOrder::Kept);
  for (int i = 0; i < 6; ++i) {
    m[i].id = i;
    list.Add(&m[i], m[i].index);
  }
  auto walk = [&] {
    std::vector<int> ids;
    list.ForEach([&](Member& x) {
      ids.push_back(x.id);
      if (x.id == 2) list.Remove(m[4].index);  // during a walk
    });
    return ids;
  };
  list.Remove(m[1].index);  // outside a walk
  EXPECT_EQ(walk(), (std::vector<int>{0, 2, 3, 5}));
  list.Add(&m[1], m[1].index);  // back again: now last
  EXPECT_EQ(walk(), (std::vector<int>{0, 2, 3, 5, 1}));
  ExpectConsistent(list);
}

}  // namespace
}  // namespace sky
