// The overlay's panel background: a pixel picture that a texture can hold, or it would never be
// uploaded and the overlay's areas would show no background.
#include <gtest/gtest.h>

#include "engine/ui/sprite_library.h"

namespace sky::test {
namespace {

TEST(PanelTextures, OverlayPanelIsASoundMostlyOpaquePicture) {
  const SpritePixels* panel = SpriteLibrary::Pixels("OverlayPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsSound());
  for (const Color& c : panel->pixels) ASSERT_GE(c.a, 0.5f);
}

}  // namespace
}  // namespace sky::test
