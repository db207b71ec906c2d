// Line renderers: the point list callers edit by index, and the camera-facing strip drawn from it.
#include "engine/render/line_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/graphics.h"
#include "engine/world.h"

namespace sky {
namespace {

TEST(LineRendererPoints, IndexedEditsStayInsideTheList) {
  World world;
  auto& line = world.Scene().CreateObject("line").AddComponent<LineRenderer>();
  line.SetPositionCount(3);
  line.SetPosition(0, {1, 0, 0});
  line.SetPosition(2, {3, 0, 0});
  line.SetPosition(3, {9, 9, 9});   // past the end: ignored
  line.SetPosition(-1, {9, 9, 9});  // ignored
  EXPECT_EQ(line.PositionCount(), 3);
  EXPECT_EQ(line.GetPosition(2), Vec3(3, 0, 0));
  EXPECT_EQ(line.GetPosition(7), Vec3(0)) << "reading past the end gives the origin";
  line.SetPositionCount(5);
  EXPECT_EQ(line.GetPosition(4), Vec3(3, 0, 0)) << "new points start at the last one";
  line.SetPositionCount(-4);
  EXPECT_EQ(line.PositionCount(), 0);
}

TEST(LineRendererPoints, ListedInGraphicsOnlyWhileEnabledAndLive) {
  World world;
  auto& line = world.Scene().CreateObject("line").AddComponent<LineRenderer>();
  auto& other = world.Scene().CreateObject("other").AddComponent<LineRenderer>();
  EXPECT_EQ(world.Graphics().Lines().size(), 2u);
  line.SetEnabled(false);
  ASSERT_EQ(world.Graphics().Lines().size(), 1u);
  EXPECT_EQ(world.Graphics().Lines()[0], &other);
  other.Object().SetActive(false);
  EXPECT_TRUE(world.Graphics().Lines().empty());
  line.SetEnabled(true);
  EXPECT_EQ(world.Graphics().Lines().size(), 1u);
}

TEST(LineRendererStrip, FacesTheCameraWithHalfTheWidthOnEachSide) {
  World world;
  auto& line = world.Scene().CreateObject("line").AddComponent<LineRenderer>();
  line.width = 0.5f;
  line.color = {1, 1, 0, 1};
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  line.SetPositions(points);
  std::vector<LineVertex> vertices;
  std::vector<uint32_t> indices;
  line.AppendStrip({1, 10, 0}, vertices, indices);  // camera straight above
  ASSERT_EQ(vertices.size(), 6u);
  ASSERT_EQ(indices.size(), 12u);
  for (size_t i = 0; i < vertices.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(vertices[i].position.x, points[i / 2].x, 1e-6f);
    EXPECT_NEAR(vertices[i].position.y, 0, 1e-6f) << "flat towards a camera above";
    EXPECT_NEAR(std::abs(vertices[i].position.z), 0.25f, 1e-6f);
    EXPECT_EQ(vertices[i].color, (Color{1, 1, 0, 1}));
  }
  for (uint32_t i : indices) EXPECT_LT(i, vertices.size());

  // A second line appends after the first, its indices offset to its own vertices.
  line.AppendStrip({1, 10, 0}, vertices, indices);
  EXPECT_EQ(vertices.size(), 12u);
  EXPECT_EQ(*std::min_element(indices.begin() + 12, indices.end()), 6u);
}

// A dashed line keeps its corners (the strip bends the same) and draws segments 0, 2, 4, ...
TEST(LineRendererStrip, ADashedLineDrawsEverySecondSegment) {
  World world;
  auto& line = world.Scene().CreateObject("line").AddComponent<LineRenderer>();
  line.dashed = true;
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  line.SetPositions(points);
  std::vector<LineVertex> vertices;
  std::vector<uint32_t> indices;
  line.AppendStrip({1, 10, 0}, vertices, indices);
  EXPECT_EQ(vertices.size(), 10u);
  ASSERT_EQ(indices.size(), 12u) << "segments 0 and 2 of 0..3";
  EXPECT_EQ(*std::min_element(indices.begin(), indices.begin() + 6), 0u);
  EXPECT_EQ(*std::max_element(indices.begin(), indices.begin() + 6), 3u);
  EXPECT_EQ(*std::min_element(indices.begin() + 6, indices.end()), 4u);
  EXPECT_EQ(*std::max_element(indices.begin() + 6, indices.end()), 7u);
}

TEST(LineRendererStrip, NothingToDrawAndLocalSpace) {
  World world;
  SceneObject& o = world.Scene().CreateObject("line");
  auto& line = o.AddComponent<LineRenderer>();
  std::vector<LineVertex> vertices;
  std::vector<uint32_t> indices;
  struct Case {
    int points;
    float width;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 0}, Case{3, -1}}) {
    line.SetPositionCount(c.points);
    line.width = c.width;
    line.AppendStrip({0, 10, 0}, vertices, indices);
    EXPECT_TRUE(vertices.empty() && indices.empty()) << c.points << " points, width " << c.width;
  }
  // Repeated points, even all of them, give a strip without NaNs.
  line.width = 1;
  line.SetPositionCount(3);
  line.AppendStrip({0, 10, 0}, vertices, indices);
  for (const LineVertex& v : vertices) EXPECT_FALSE(glm::any(glm::isnan(v.position)));

  vertices.clear();
  indices.clear();
  o.SetPosition({0, 0, 5});
  line.useWorldSpace = false;
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}};
  line.SetPositions(points);
  line.AppendStrip({0, 10, 5}, vertices, indices);
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_NEAR((vertices[0].position.z + vertices[1].position.z) / 2, 5, 1e-6f)
      << "local points move with the object";
}

}  // namespace
}  // namespace sky
