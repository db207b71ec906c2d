#include "engine/services/input.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct Flags {
  bool pressed, held, released;
  bool operator==(const Flags&) const = default;
};

Flags Read(const Input& input) {
  return {input.Pressed(), input.Held(), input.Released()};
}

void PrintTo(const Flags& f, std::ostream* os) {
  *os << "pressed=" << f.pressed << " held=" << f.held << " released=" << f.released;
}

TEST(InputTest, PressHoldReleaseAcrossFrames) {
  Input input;
  input.BeginFrame();
  input.Feed({PointerEventType::Down, {10, 20}});
  EXPECT_EQ(Read(input), (Flags{true, true, false}));

  input.BeginFrame();
  input.Feed({PointerEventType::Move, {15, 25}});
  EXPECT_EQ(Read(input), (Flags{false, true, false}));
  EXPECT_EQ(input.Position(), glm::vec2(15, 25));

  input.BeginFrame();
  input.Feed({PointerEventType::Up, {16, 26}});
  EXPECT_EQ(Read(input), (Flags{false, false, true}));
  EXPECT_EQ(input.Position(), glm::vec2(16, 26));

  input.BeginFrame();
  EXPECT_EQ(Read(input), (Flags{false, false, false}));
}

TEST(InputTest, TapWithinOneFrameIsNotLost) {
  Input input;
  input.BeginFrame();
  input.Feed({PointerEventType::Down, {5, 5}});
  input.Feed({PointerEventType::Up, {5, 5}});
  EXPECT_EQ(Read(input), (Flags{true, false, true}));
  input.BeginFrame();
  EXPECT_EQ(Read(input), (Flags{false, false, false}));
}

TEST(InputTest, UnpairedEventsOnlyMoveThePointer) {
  Input input;
  input.BeginFrame();
  input.Feed({PointerEventType::Up, {1, 2}});
  EXPECT_EQ(Read(input), (Flags{false, false, false}));
  EXPECT_EQ(input.Position(), glm::vec2(1, 2));

  input.Feed({PointerEventType::Down, {3, 4}});
  input.BeginFrame();
  input.Feed({PointerEventType::Down, {5, 6}});
  EXPECT_EQ(Read(input), (Flags{false, true, false}));
  EXPECT_EQ(input.Position(), glm::vec2(5, 6));
}

TEST(InputTest, KeyPressCountsForItsFrameOnly) {
  Input input;
  input.BeginFrame();
  EXPECT_FALSE(input.KeyPressed(Key::F1));
  input.FeedKeyDown(Key::F1);
  EXPECT_TRUE(input.KeyPressed(Key::F1));
  input.BeginFrame();
  EXPECT_FALSE(input.KeyPressed(Key::F1));
}

}  // namespace
}  // namespace sky
