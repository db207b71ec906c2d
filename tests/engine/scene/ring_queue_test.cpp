#include "engine/scene/ring_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace sky {
namespace {

// Driven side by side with a std::deque through wrap-arounds, growth and erasures.
TEST(RingQueueTest, BehavesLikeADequeThroughWrapsGrowthAndErasures) {
  RingQueue<int> ring;
  std::deque<int> model;
  int next = 0;
  auto same = [&] {
    ASSERT_EQ(ring.size(), model.size());
    ASSERT_EQ(std::vector<int>(ring.begin(), ring.end()),
              std::vector<int>(model.begin(), model.end()));
  };
  for (int round = 0; round < 50; ++round) {
    const int pushes = 1 + round % 7, pops = round % 5;
    for (int i = 0; i < pushes; ++i) {
      ring.push_back(next);
      model.push_back(next++);
    }
    for (int i = 0; i < pops && !model.empty(); ++i) {
      EXPECT_EQ(ring.front(), model.front());
      ring.pop_front();
      model.pop_front();
    }
    // Near the front, in the middle and at the back: the rest keeps its order either way, and
    // the returned position holds what followed.
    if (round % 3 == 1 && model.size() > 2) {
      const size_t at = round % 9 == 1 ? 1 : round % 9 == 4 ? model.size() / 2 : model.size() - 1;
      const auto next = ring.erase(std::next(ring.begin(), static_cast<std::ptrdiff_t>(at)));
      const auto expected = model.erase(std::next(model.begin(), static_cast<std::ptrdiff_t>(at)));
      EXPECT_EQ(next == ring.end(), expected == model.end());
      if (expected != model.end()) EXPECT_EQ(*next, *expected);
    }
    if (round % 11 == 5) {
      ring.EraseIf([](int v) { return v % 3 == 0; });
      std::erase_if(model, [](int v) { return v % 3 == 0; });
    }
    same();
    if (!model.empty()) {
      EXPECT_EQ(ring.back(), model.back());
    }
  }
}

}  // namespace
}  // namespace sky
