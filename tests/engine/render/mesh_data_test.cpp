// The outline hull's vertices: a faceted mesh swells as one closed shell.
#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sky::test {
namespace {

// A unit cube as faceted meshes come: four vertices of its own per face, so each corner is
// three vertices with three different normals.
MeshData FacetedCube() {
  MeshData cube;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      Vec3 normal(0);
      normal[axis] = side;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (float a : {-1.0f, 1.0f})
        for (float b : {-1.0f, 1.0f}) {
          Vec3 p = normal;
          p[u] = a;
          p[v] = b;
          cube.vertices.push_back({p * 0.5f, normal, Color{1, 1, 1, 1}});
        }
    }
  }
  return cube;
}

TEST(HullVertices, EachPositionSharesTheAverageOfItsNormals) {
  const MeshData cube = FacetedCube();
  const std::vector<Vertex> hull = HullVertices(cube);
  ASSERT_EQ(hull.size(), cube.vertices.size());
  for (size_t i = 0; i < hull.size(); ++i) {
    EXPECT_EQ(hull[i].position, cube.vertices[i].position) << i;
    EXPECT_EQ(hull[i].color, cube.vertices[i].color) << i;
    // A corner's three face normals average to its diagonal.
    const Vec3 diagonal = glm::normalize(cube.vertices[i].position);
    EXPECT_NEAR(glm::length(hull[i].normal - diagonal), 0, 1e-5f) << i;
  }
}

TEST(HullVertices, NormalsThatCancelAreKeptAndLonePointsKeepTheirOwn) {
  MeshData mesh;
  // Two faces back to back at one point, and a point of its own with an unnormalised normal.
  mesh.vertices = {
      {{0, 0, 0}, {0, 1, 0}, {}}, {{0, 0, 0}, {0, -1, 0}, {}}, {{1, 0, 0}, {0, 0, 2}, {}}};
  const std::vector<Vertex> hull = HullVertices(mesh);
  ASSERT_EQ(hull.size(), 3u);
  EXPECT_EQ(hull[0].normal, Vec3(0, 1, 0));
  EXPECT_EQ(hull[1].normal, Vec3(0, -1, 0));
  EXPECT_EQ(hull[2].normal, Vec3(0, 0, 1));
  EXPECT_TRUE(HullVertices(MeshData{}).empty());
}

}  // namespace
}  // namespace sky::test
