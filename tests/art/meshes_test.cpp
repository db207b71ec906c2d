// Model meshes: well-formed, closed and facing outwards; the mesh kit's shapes; figure rigs that
// put every look together on its feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "art/figure_rig.h"
#include "art/helicopter_rig.h"
#include "art/model_meshes.h"
#include "engine/render/mesh_data.h"
#include "engine/render/meshes/mesh_builder.h"

namespace sky {
namespace {

// An axis-aligned box that starts inside out, so the first point added sets both corners. With no
// points it stays inverted and its size comes out negative.
struct Bounds {
  Vec3 lo{1e9f}, hi{-1e9f};
  void Add(Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
};

Bounds BoundsOf(const MeshData& mesh, Vec3 offset = Vec3(0)) {
  Bounds b;
  for (const Vertex& v : mesh.vertices) b.Add(v.position + offset);
  return b;
}

// Divergence theorem: positive only if the closed surfaces face outwards.
float Volume(const MeshData& mesh) {
  // Each triangle forms a signed tetrahedron with the origin, and the parts outside the solid
  // cancel out, so the mesh need not contain the origin. The sum is a double to limit the rounding
  // from many small terms.
  double volume = 0;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vec3 a = mesh.vertices[mesh.indices[i]].position,
               b = mesh.vertices[mesh.indices[i + 1]].position,
               c = mesh.vertices[mesh.indices[i + 2]].position;
    volume += glm::dot(a, glm::cross(c, b)) / 6.0;  // outward is cross(c - a, b - a) here
  }
  return static_cast<float>(volume);
}

// Every edge walked one way is walked back by a neighbour: no holes, no flipped faces.
std::size_t UnpairedEdges(const MeshData& mesh) {
  using Key = std::tuple<long, long, long>;
  // Corners are matched by position, not by index, because flat-shaded faces repeat a vertex with
  // different normals. Rounding to 1/10000 absorbs float noise: 0.50001 and 0.50003 both become
  // 5000.
  auto key = [&](uint32_t index) {
    const Vec3 p = mesh.vertices[index].position * 1e4f;
    return Key{std::lround(p.x), std::lround(p.y), std::lround(p.z)};
  };
  std::map<std::pair<Key, Key>, int> balance;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      const Key a = key(mesh.indices[i + e]), b = key(mesh.indices[i + (e + 1) % 3]);
      // Both ends fall on one point, as in a triangle collapsed at a tip, so there is no edge to
      // pair.
      if (a == b) continue;
      // The smaller key goes first, so both directions share one entry and the sign records the
      // direction. Two well-wound neighbours give 1 - 1 = 0, an edge on a hole leaves 1 or -1, and
      // a flipped neighbour gives 2 or -2.
      balance[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
    }
  std::size_t unpaired = 0;
  for (const auto& [edge, count] : balance) unpaired += count != 0;
  return unpaired;
}

bool IsModelMesh(const std::string& name) {
  const auto& names = ModelMeshNames();
  // Binary search relies on ModelMeshNames being sorted; out of order, it could miss names that
  // are there.
  return std::binary_search(names.begin(), names.end(), name);
}

TEST(MeshLibraryTest, EveryRegisteredMeshIsWellFormed) {
  ASSERT_FALSE(ModelMeshNames().empty());
  for (const std::string& name : MeshLibrary::Names()) {
    SCOPED_TRACE(name);
    const MeshData* mesh = MeshLibrary::Get(name);
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->indices.empty());
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    // If the largest index is below the vertex count, so are all the others.
    EXPECT_LT(*std::max_element(mesh->indices.begin(), mesh->indices.end()), mesh->vertices.size());
    for (const Vertex& v : mesh->vertices) {
      ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                  std::isfinite(v.position.z));
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
      ASSERT_TRUE(v.color.r >= 0 && v.color.r <= 1 && v.color.g >= 0 && v.color.g <= 1 &&
                  v.color.b >= 0 && v.color.b <= 1);
    }
    const Bounds b = BoundsOf(*mesh);
    const Vec3 size = b.hi - b.lo;
    // Only the longest side is bounded, so a flat mesh with one side of zero still passes.
    EXPECT_GT(std::max({size.x, size.y, size.z}), 0.05f);
    EXPECT_LT(std::max({size.x, size.y, size.z}), 30.0f);
  }
}

TEST(MeshLibraryTest, ModelMeshesAreClosedAndFaceOutwards) {
  for (const std::string& name : ModelMeshNames()) {
    SCOPED_TRACE(name);
    const MeshData* mesh = MeshLibrary::Get(name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(UnpairedEdges(*mesh), 0u);
    EXPECT_GT(Volume(*mesh), 0.0f);
    // A skinned figure shares its corners between faces and is shaded flat by the renderer.
    if (mesh->Skinned()) continue;
    std::size_t against = 0;
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
      const Vertex &a = mesh->vertices[mesh->indices[i]], &b = mesh->vertices[mesh->indices[i + 1]],
                   &c = mesh->vertices[mesh->indices[i + 2]];
      const Vec3 wound = FaceNormal(a.position, b.position, c.position);
      if (wound == Vec3(0)) continue;  // a sliver of a fan; it shades as its face does
      against += glm::dot(wound, a.normal) < 0.99f;
    }
    EXPECT_EQ(against, 0u) << "flat normals must match the winding";
  }
  for (const ModelPart& part : HelicopterParts()) {
    if (!part.mesh.empty()) {
      EXPECT_TRUE(IsModelMesh(part.mesh)) << part.mesh;
    }
  }
}

// A crowd is drawn with the far, tiny and speck meshes: each figure part has them all, each with
// fewer triangles than the one before and the same size, so a figure looks the same from where
// the camera sees it.
TEST(MeshLibraryTest, EveryFigurePartHasCoarserDetailsOfTheSameSizeAndFewerTriangles) {
  int parts = 0;
  std::size_t fullTriangles = 0, farTriangles = 0, tinyTriangles = 0, speckTriangles = 0;
  for (const std::string& name : ModelMeshNames()) {
    const bool figure =
        name.starts_with("Figure") || name.starts_with("Enemy/") || name.starts_with("Boss/");
    if (!figure || name.ends_with(kFarMeshSuffix) || name.ends_with(kTinyMeshSuffix) ||
        name.ends_with(kSpeckMeshSuffix))
      continue;
    SCOPED_TRACE(name);
    ++parts;
    const MeshData* full = MeshLibrary::Get(name);
    const MeshData* far = MeshLibrary::Get(name + std::string(kFarMeshSuffix));
    const MeshData* tiny = MeshLibrary::Get(name + std::string(kTinyMeshSuffix));
    ASSERT_NE(far, nullptr) << "no far detail";
    const MeshData* speck = MeshLibrary::Get(name + std::string(kSpeckMeshSuffix));
    ASSERT_NE(tiny, nullptr) << "no tiny detail";
    ASSERT_NE(speck, nullptr) << "no speck";
    EXPECT_LE(far->indices.size(), full->indices.size());
    EXPECT_LE(tiny->indices.size(), far->indices.size());
    EXPECT_LE(speck->indices.size(), tiny->indices.size());
    fullTriangles += full->indices.size() / 3;
    farTriangles += far->indices.size() / 3;
    tinyTriangles += tiny->indices.size() / 3;
    speckTriangles += speck->indices.size() / 3;
    const Bounds a = BoundsOf(*full);
    const Vec3 fullSize = a.hi - a.lo;
    for (const MeshData* detail : {far, tiny, speck}) {
      const Bounds b = BoundsOf(*detail);
      const Vec3 size = b.hi - b.lo;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], fullSize[i], 0.25f * fullSize[i] + 0.01f);
    }
  }
  EXPECT_GE(parts, 9 * 5) << "five parts of each of nine looks at least";
  EXPECT_LT(farTriangles * 5, fullTriangles * 3) << "a crowd costs under 60% as much";
  EXPECT_LT(tinyTriangles * 5, farTriangles * 4) << "and seen whole, under 80% of that";
  EXPECT_LT(speckTriangles * 4, tinyTriangles * 3) << "and packed, under 75% of that";
  // Far detail asked for once does not stay on for what is built next.
  { MeshBuilder::FarDetail far; }
  { MeshBuilder::FarDetail tiny(MeshBuilder::Detail::Tiny); }
  MeshBuilder b;
  b.Sphere(1, 8, 6, Place({}), Color{});
  EXPECT_EQ(std::move(b).Build().indices.size() / 3, 6u * 8u * 2u - 2u * 8u) << "full detail";
}

TEST(MeshBuilderTest, ShapesAreClosedWithTheVolumeTheyShould) {
  const float pi = 3.14159265f;
  const std::vector<Vec2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};  // area 4
  // The same outline walked the other way: extruding it must still give faces that point outwards,
  // or the volume would come out negative.
  const std::vector<Vec2> ellClockwise(ell.rbegin(), ell.rend());
  struct Case {
    const char* what;
    void (*build)(MeshBuilder&, const std::vector<Vec2>&);
    float volume, tolerance;
  };
  // The expected volumes come from geometry formulas, and the tolerance is a share of the volume.
  // It is wider for round shapes, whose flat facets only approximate the curve.
  const Case cases[] = {
      {"box",
       [](MeshBuilder& b, const auto&) {
         b.Box({1, 2, 3}, Mat4(1), {});
       },
       6, 1e-4f},
      {"mirrored box",
       [](MeshBuilder& b, const auto&) {
         // A scale of -1 on x turns every triangle's winding around, so the volume is +6 only if
         // the builder turns it back.
         b.Box({1, 2, 3}, Place({}, {}, {-1, 1, 1}), {});
       },
       6, 1e-4f},
      {"chamfered box",
       [](MeshBuilder& b, const auto&) {
         // The full cube holds 8. The twelve bevels take 0.384 along the edges and 0.048 at the
         // corners, and the triangular corner faces take about 0.0053 more, leaving 7.5627. Moving
         // and turning the box changes none of this.
         b.ChamferBox({2, 2, 2}, 0.2f, Place({1, 2, 3}, {10, 20, 30}), {});
       },
       7.5627f, 1e-3f},
      {"cylinder", [](MeshBuilder& b, const auto&) { b.Cylinder(1, 1, 2, 64, Mat4(1), {}); },
       2 * pi, 0.02f},
      {"cone", [](MeshBuilder& b, const auto&) { b.Cylinder(1, 0, 3, 64, Mat4(1), {}); }, pi,
       0.02f},
      {"sphere", [](MeshBuilder& b, const auto&) { b.Sphere(1, 48, 24, Mat4(1), {}); }, 4 * pi / 3,
       0.03f},
      {"torus", [](MeshBuilder& b, const auto&) { b.Torus(2, 0.5f, 64, 32, Mat4(1), {}); },
       2 * pi * pi * 2 * 0.25f, 0.05f},
      {"ring", [](MeshBuilder& b, const auto&) { b.Ring(1, 2, 1, 64, Mat4(1), {}); }, 3 * pi,
       0.05f},
      {"concave extrusion", [](MeshBuilder& b, const auto& o) { b.Extrude(o, 0.5f, Mat4(1), {}); },
       2, 1e-4f},
      {"bar",
       [](MeshBuilder& b, const auto&) {
         // From (0, 0) to (3, 4) is a length of 5, and 5 * 0.5 * 0.2 = 0.5.
         b.Bar({0, 0}, {3, 4}, 0.5f, 0.2f, Mat4(1), {});
       },
       0.5f, 1e-4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the extrusion reads the outline; the other shapes are simply built twice with the same
    // result.
    for (const auto* outline : {&ell, &ellClockwise}) {
      MeshBuilder b;
      c.build(b, *outline);
      const MeshData mesh = std::move(b).Build();
      EXPECT_EQ(UnpairedEdges(mesh), 0u);
      EXPECT_NEAR(Volume(mesh), c.volume, c.volume * c.tolerance);
    }
  }
}

TEST(MeshBuilderTest, LabelsAreGlyphMeshesCentredOnTheGate) {
  const std::vector<GlyphPlacement> label = LayoutLabel("+ 12");
  // The space takes no glyph, so four characters give three placements.
  ASSERT_EQ(label.size(), 3u);
  EXPECT_EQ(label[0].mesh, "Glyph/Plus");
  EXPECT_EQ(label[1].mesh, "Glyph/1");
  EXPECT_EQ(label[2].mesh, "Glyph/2");
  // Each x is the left edge of its cell, so the label runs from the first x to the last x plus one
  // width, and those two ends must add up to zero.
  EXPECT_NEAR(label[0].x + label[2].x + kGlyphWidth, 0, 1e-5f)
      << "first and last cells mirror about 0";
  for (const char* text : {"X 3", "/ 2", "- 7"}) EXPECT_EQ(LayoutLabel(text).size(), 2u) << text;
  for (char c : std::string("0123456789+-x/X")) EXPECT_TRUE(IsModelMesh(GlyphMeshName(c))) << c;
  // A character without a glyph gives an empty name instead of some other mesh.
  EXPECT_EQ(GlyphMeshName('?'), "");
}

// World position of a part's joint; rigs start unrotated, so offsets just add up.
Vec3 Joint(const FigureRig& rig, const FigurePart& part) {
  Vec3 p = part.localPosition;
  // Climbs from parent to parent and stops when Find has no match, as for the root's empty parent
  // name.
  for (const FigurePart* up = rig.Find(part.parent); up; up = rig.Find(up->parent))
    p += up->localPosition;
  return p;
}

struct Figure {
  Bounds bounds;
  std::size_t vertices = 0;
};

// Joins the parts into one box and one vertex count. With bonesOnly, worn gear is left out, so
// that bodies can be compared without it.
Figure Assemble(const FigureRig& rig, bool bonesOnly = false) {
  Figure f;
  for (const FigurePart& part : rig.parts) {
    const MeshData* mesh = MeshLibrary::Get(part.mesh);
    if (!mesh || (bonesOnly && !part.bone)) continue;
    const Bounds b = BoundsOf(*mesh, Joint(rig, part));
    // The two corners of a part's box are enough to grow the whole, since the offset only shifts
    // the part and never turns it.
    f.bounds.Add(b.lo);
    f.bounds.Add(b.hi);
    f.vertices += mesh->vertices.size();
  }
  return f;
}

// Share of the surface facing away from the centroid: 1 for a convex part.
float OutwardShare(const MeshData& mesh) {
  // The plain average of the vertices, so denser areas pull it towards them; that is close enough
  // for a share tested against a loose limit.
  Vec3 centroid(0);
  for (const Vertex& v : mesh.vertices) centroid += v.position;
  centroid /= static_cast<float>(mesh.vertices.size());
  float outward = 0, total = 0;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const Vertex &a = mesh.vertices[mesh.indices[i]], &b = mesh.vertices[mesh.indices[i + 1]],
                 &c = mesh.vertices[mesh.indices[i + 2]];
    // The cross product's length is twice the triangle's area, but the factor cancels in the final
    // ratio.
    const float area = glm::length(glm::cross(b.position - a.position, c.position - a.position));
    total += area;
    if (glm::dot(a.normal, (a.position + b.position + c.position) / 3.0f - centroid) > 0)
      outward += area;
  }
  return outward / total;
}

TEST(FigureRigTest, EveryLookHasSevenBonesAndStandsOnTheGround) {
  std::vector<std::pair<FigureKind, int>> looks = {
      {FigureKind::Enemy, 0}, {FigureKind::AllyBoss, 0}, {FigureKind::ChibiBoss, 0}};
  for (int v = 0; v < kFigureVariantCount; ++v) looks.emplace_back(FigureKind::Ally, v);
  for (const auto& [kind, variant] : looks) {
    const FigureRig& rig = FigureRigFor(kind, variant);
    SCOPED_TRACE(rig.parts.front().mesh);
    std::set<std::string> seen;
    for (const FigurePart& part : rig.parts) {
      // Parents must come before their children, so a rig can be put together in one pass over the
      // list.
      EXPECT_TRUE(part.parent.empty() || seen.count(part.parent))
          << part.name << " before its parent";
      EXPECT_TRUE(seen.insert(part.name).second) << part.name << " twice";
      ASSERT_TRUE(IsModelMesh(part.mesh)) << part.mesh;
    }
    for (std::string_view bone : kFigureBones) {
      const FigurePart* part = rig.Find(bone);
      ASSERT_NE(part, nullptr) << bone;
      EXPECT_TRUE(part->bone && part->teamColored);
      // A quarter of the surface may face inwards, which leaves room for dents and joined shapes
      // but not for a bone of scattered pieces.
      EXPECT_GT(OutwardShare(*MeshLibrary::Get(part->mesh)), 0.75f) << bone << " is not compact";
    }
    EXPECT_LT(Joint(rig, *rig.Find("ArmL")).x, 0) << "left is -x";
    EXPECT_GT(Joint(rig, *rig.Find("ArmR")).x, 0);
    EXPECT_GT(Joint(rig, *rig.Find("Head")).y, Joint(rig, *rig.Find("ArmR")).y);
    const Figure figure = Assemble(rig);
    EXPECT_NEAR(figure.bounds.lo.y, 0, 0.01f) << "soles on the ground";
    // The height a rig states must be the real top of its parts, gear included.
    EXPECT_NEAR(figure.bounds.hi.y, rig.height, 1e-4f);
  }
  // Comparing addresses shows that variants share one stored rig: 9 resolves to the same rig as 5,
  // and the enemy ignores the variant altogether.
  EXPECT_EQ(&FigureRigFor(FigureKind::Ally, 9), &FigureRigFor(FigureKind::Ally, 5));
  EXPECT_EQ(&FigureRigFor(FigureKind::Enemy, 3), &FigureRigFor(FigureKind::Enemy, 0));
}

TEST(FigureRigTest, VariantsGrowAndLookApart) {
  // Bones only, so a tall hat or a wide pack cannot pass for a bigger body. Each variant is then
  // measured against the one before it, so the growth must be strict at every step.
  Figure previous = Assemble(FigureRigFor(FigureKind::Ally, 0), true);
  for (int v = 1; v < kFigureVariantCount; ++v) {
    SCOPED_TRACE(v);
    const FigureRig& rig = FigureRigFor(FigureKind::Ally, v);
    const Figure figure = Assemble(rig, true);
    EXPECT_GT(figure.bounds.hi.x - figure.bounds.lo.x, previous.bounds.hi.x - previous.bounds.lo.x)
        << "bulkier";
    EXPECT_GT(figure.bounds.hi.y, previous.bounds.hi.y) << "taller";
    // Here the gear counts too, and a different vertex total is a cheap sign that the two looks do
    // not share all their meshes.
    EXPECT_NE(Assemble(rig).vertices, Assemble(FigureRigFor(FigureKind::Ally, v - 1)).vertices);
    EXPECT_TRUE(std::any_of(rig.parts.begin(), rig.parts.end(), [](const FigurePart& p) {
      return !p.bone;
    })) << "every variant wears its own gear";
    previous = figure;
  }
  const Figure ally = Assemble(FigureRigFor(FigureKind::Ally, 0));
  const Figure boss = Assemble(FigureRigFor(FigureKind::AllyBoss, 0));
  EXPECT_GT(boss.bounds.hi.y, ally.bounds.hi.y);
  EXPECT_GT(boss.vertices, ally.vertices);
  // The two sides must differ in the shape of the head, not just in colour.
  EXPECT_NE(FigureRigFor(FigureKind::Enemy).Find("Head")->mesh,
            FigureRigFor(FigureKind::Ally).Find("Head")->mesh);
}

}  // namespace
}  // namespace sky
