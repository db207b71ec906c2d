// The five mutant pictures: each registered under the name gate data uses, and each its own
// picture, so the five variants never look alike.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/ui/image.h"
#include "engine/ui/sprite_library.h"
#include "support/ui_test_world.h"

namespace sky::test {
namespace {

TEST(MutantSprites, FiveDistinctPicturesThatAnImageShows) {
  std::set<std::set<uint32_t>> looks;
  for (int k = 1; k <= 5; ++k) {
    const std::string name = "Mutant" + std::to_string(k);
    SCOPED_TRACE(name);
    ASSERT_NE(SpriteLibrary::Art(name), nullptr);
    UiTestWorld ui;
    SceneObject& canvas = ui.MakeCanvas();
    auto& image = UiTestWorld::Box(canvas, "Picture", {360, 640}, {160, 160}).AddComponent<Image>();
    image.sprite = Sprite{name};
    ui.Step();
    const std::set<uint32_t> colors = ui.DrawnColors();
    EXPECT_GE(colors.size(), 4u) << "a picture, not a flat shape";
    looks.insert(colors);
  }
  EXPECT_EQ(looks.size(), 5u);
}

}  // namespace
}  // namespace sky::test
