// The scene side of rendering, headless: mesh and material names, colour conversion, global
// shader parameters, outline layers, which renderers are drawn, and bad names in scene data.
#include "engine/render/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/render/color_space.h"
#include "engine/render/mesh_drawing.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/shader_globals.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky {
namespace {

constexpr const char* kPrimitives[] = {"Cube", "Sphere", "Cylinder", "Quad", "Plane"};

TEST(GraphicsNames, MeshIdsAreStableAndOnlyKnownNamesHaveOne) {
  World world;
  Graphics& g = world.Graphics();
  std::vector<uint32_t> indices;
  for (const char* name : kPrimitives) {
    const MeshId id = g.FindMesh(name);
    ASSERT_TRUE(id) << name;
    EXPECT_EQ(g.FindMesh(name), id) << "a second lookup gives the same id";
    EXPECT_EQ(g.MeshNameOf(id), name);
    indices.push_back(id.index);
  }
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(std::unique(indices.begin(), indices.end()), indices.end());
  EXPECT_FALSE(g.FindMesh("NoSuchMesh"));
  EXPECT_FALSE(g.FindMesh(""));
  // Ids that were never handed out name nothing: none, past the end, or a made-up generation.
  const MeshId cube = g.FindMesh("Cube");
  for (const MeshId bad : {MeshId{}, Graphics::MeshAt(static_cast<uint32_t>(g.MeshCount())),
                           MeshId{cube.index, cube.generation + 1}, MeshId{cube.index, 0}})
    EXPECT_EQ(g.MeshNameOf(bad), "") << bad.index << "/" << bad.generation;
}

TEST(GraphicsNames, BuiltInMaterialsAndDefinedOnes) {
  World world;
  Graphics& g = world.Graphics();
  EXPECT_EQ(g.FindMaterial("Default"), MaterialLibrary::At(0))
      << "missing materials fall back to index 0";
  for (const char* name : {"Marker", "Line", "Unlit"}) EXPECT_TRUE(g.FindMaterial(name)) << name;
  EXPECT_FALSE(g.GetMaterial(g.FindMaterial("Unlit"))->lit);
  EXPECT_TRUE(g.GetMaterial(g.FindMaterial("Default"))->lit);
  EXPECT_FALSE(g.FindMaterial("Nope"));
  EXPECT_EQ(g.GetMaterial(MaterialId{}), nullptr);
  EXPECT_EQ(g.GetMaterial(MaterialLibrary::At(static_cast<uint32_t>(g.MaterialCount()))), nullptr);
  EXPECT_EQ(g.GetMaterial(MaterialId{0, 2}), nullptr) << "a made-up generation names nothing";

  const MaterialId glow = g.DefineMaterial({"TestGlow", {0.2f, 0.4f, 0.6f, 1}, false});
  const Material* before = g.GetMaterial(glow);
  EXPECT_EQ(g.DefineMaterial({"TestGlow", {1, 0, 0, 1}, true}), glow) << "redefining keeps the id";
  EXPECT_EQ(g.GetMaterial(glow), before) << "pointers stay valid";
  EXPECT_EQ(before->color, (Color{1, 0, 0, 1}));
}

TEST(GraphicsColor, LinearFromSrgbFollowsTheTransferFunction) {
  struct Case {
    float srgb, linear;
  };
  const Case cases[] = {
      {0, 0},
      {0.04045f, 0.04045f / 12.92f},  // last point of the straight segment
      {0.05f, 0.0039359f},
      {0.5f, 0.2140411f},
      {0.8f, 0.6038273f},
      {1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srgb);
    EXPECT_NEAR(LinearFromSrgb(c.srgb), c.linear, 1e-6f);
    EXPECT_NEAR(SrgbFromLinear(c.linear), c.srgb, 1e-5f);
  }
  const Color linear = LinearFromSrgb(Color{0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(linear.r, 0.2140411f, 1e-6f);
  EXPECT_EQ(linear.r, linear.g);
  EXPECT_EQ(linear.r, linear.b);
  EXPECT_EQ(linear.a, 0.5f) << "alpha is coverage, not light";
}

TEST(GraphicsGlobals, ParametersAreKeptByNameUntilSetAgain) {
  World world;
  Graphics& g = world.Graphics();
  // The renderer reads all twelve every frame, so each has a value before any ambiance runs.
  for (std::string_view name :
       {globals::kShadowColor, globals::kHorizonColor, globals::kSkyColor, globals::kHorizonLength,
        globals::kHorizonShift, globals::kFogColor, globals::kLinearFogStart,
        globals::kLinearFogDepth, globals::kLinearFogPow, globals::kVerticalFogStartHeight,
        globals::kVerticalFogDepth, globals::kVerticalFogBlend})
    EXPECT_TRUE(g.HasGlobal(name)) << name;

  g.SetGlobalFloat("_horizonShift", -2);
  g.SetGlobalColor("_horizonColor", {0.2f, 0.3f, 0.4f, 0.5f});
  EXPECT_EQ(g.GlobalFloat("_horizonShift"), -2);
  EXPECT_EQ(g.GlobalColor("_horizonColor"), (Color{0.2f, 0.3f, 0.4f, 0.5f}));
  g.SetGlobalFloat("_horizonShift", 0.25f);
  EXPECT_EQ(g.GlobalFloat("_horizonShift"), 0.25f);
  EXPECT_FALSE(g.HasGlobal("_unknown"));
  EXPECT_EQ(g.GlobalFloat("_unknown", 7), 7);
  EXPECT_EQ(g.GlobalColor("_unknown", {0, 0, 1, 1}), (Color{0, 0, 1, 1}));
}

TEST(GraphicsOutline, NoLayerIsOutlinedUntilSetAndOnlyLayersInRangeCanBe) {
  World world;
  Graphics& g = world.Graphics();
  for (int layer = -1; layer <= Graphics::kLayerCount; ++layer)
    EXPECT_FALSE(g.IsOutlined(layer)) << layer;
  g.SetOutline(3, {true, {1, 0, 0, 1}, 0.01f});
  g.SetOutline(40, {true, {1, 0, 0, 1}, 0.01f});  // ignored, not written past the table
  EXPECT_TRUE(g.IsOutlined(3));
  EXPECT_FALSE(g.IsOutlined(40));
}

// Each triangle of a primitive must be counter-clockwise seen from outside on our left-handed
// screen, i.e. its cross product points against the outward normals; normals are unit length.
TEST(GraphicsPrimitives, ShapesAreWoundAsMeshDataAsksWithUnitNormals) {
  for (const char* name : kPrimitives) {
    SCOPED_TRACE(name);
    const MeshData* mesh = MeshLibrary::Get(name);
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
    for (const Vertex& v : mesh->vertices) ASSERT_NEAR(glm::length(v.normal), 1, 1e-4f);
    int wrong = 0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vertex& a = mesh->vertices[mesh->indices[t]];
      const Vertex& b = mesh->vertices[mesh->indices[t + 1]];
      const Vertex& c = mesh->vertices[mesh->indices[t + 2]];
      const Vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::dot(cross, a.normal + b.normal + c.normal) >= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

class GraphicsRenderers : public testing::Test {
 protected:
  MeshRenderer& AddRenderer(const char* name, const char* mesh, const char* material) {
    SceneObject& o = world.Scene().CreateObject(name);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.SetMaterial(material);
    return r;
  }
  std::vector<DrawInstance> Collect() {
    std::vector<DrawInstance> out;
    std::vector<BoneMatrix> bones;
    world.Graphics().CollectInstances(out, bones);
    return out;
  }
  World world;
};

TEST_F(GraphicsRenderers, OnlyLiveRenderersAreDrawnWithTheirObjectsPose) {
  MeshRenderer& a = AddRenderer("a", "Cube", "Ally");
  MeshRenderer& b = AddRenderer("b", "Sphere", "Enemy");
  MeshRenderer& c = AddRenderer("c", "Cylinder", "Ground");
  a.Object().SetPosition({1, 2, 3});
  a.Object().SetLayer(8);
  a.SetColor({0.5f, 0.5f, 0.5f, 1});
  ASSERT_EQ(Collect().size(), 3u);

  b.SetEnabled(false);
  c.Object().SetActive(false);
  std::vector<DrawInstance> drawn = Collect();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].mesh, world.Graphics().FindMesh("Cube"));
  EXPECT_EQ(drawn[0].material, world.Graphics().FindMaterial("Ally"));
  EXPECT_EQ(Vec3(drawn[0].transform[3]), Vec3(1, 2, 3));
  EXPECT_EQ(drawn[0].layer, 8);
  EXPECT_NEAR(drawn[0].tint.r, 0.2140411f, 1e-6f) << "data colours are sRGB, drawing is linear";

  b.SetEnabled(true);
  c.Object().SetActive(true);
  world.Scene().Destroy(a.Object());
  world.Step(1.0f / 60);
  EXPECT_EQ(Collect().size(), 2u) << "a destroyed renderer leaves, the others stay listed";
}

TEST_F(GraphicsRenderers, DrawMeshLastsOneFrameAndUnknownNamesDrawNothing) {
  Graphics& g = world.Graphics();
  MeshRenderer& r = AddRenderer("r", "Cube", "Default");
  EXPECT_FALSE(r.SetMesh("NoSuchMesh"));
  EXPECT_FALSE(r.SetMaterial("NoSuchMaterial"));
  EXPECT_TRUE(Collect().empty());
  EXPECT_TRUE(r.SetMesh("Quad"));
  ASSERT_EQ(Collect().size(), 1u);

  g.DrawMesh(g.FindMesh("Sphere"), g.FindMaterial("Marker"), Mat4(1));
  const MaterialId fallback = MaterialLibrary::At(0);
  g.DrawMesh(MeshId{}, fallback, Mat4(1));                               // no mesh: ignored
  g.DrawMesh(Graphics::MeshAt(12345), fallback, Mat4(1));                // no such id: ignored
  g.DrawMesh(MeshId{g.FindMesh("Sphere").index, 9}, fallback, Mat4(1));  // a forged one too
  EXPECT_EQ(Collect().size(), 2u);
  world.Step(1.0f / 60);
  EXPECT_EQ(Collect().size(), 1u);
}

// Particles are handed over as runs of compact records, not whole instances: one effect's
// particles of a frame make one run, a run lasts one frame, and on an outlined layer (whose
// hulls only instances have) each particle is an instance scaled by its size where it stands.
TEST_F(GraphicsRenderers, ParticlesGoInRunsForOneFrameAndOutlinedOnesAsInstances) {
  Graphics& g = world.Graphics();
  const MeshId cube = g.FindMesh("Cube"), sphere = g.FindMesh("Sphere");
  const MaterialId unlit = g.FindMaterial("Unlit");
  const auto draw = [&](MeshId mesh, MaterialId material, int layer, int count, float x) {
    std::span<ParticleInstance> room = g.DrawParticles(mesh, material, layer, count);
    for (size_t i = 0; i < room.size(); ++i)
      room[i] = {{x + static_cast<float>(i), 2, 3}, 0.5f, {1, 0, 0, 1}};
    return room.size();
  };
  g.SetOutline(5, {true, {0, 0, 0, 1}, 0.01f});
  struct Case {
    MeshId mesh;
    MaterialId material;
    int layer, count;
    size_t expectedRoom;
  };
  const Case cases[] = {
      {cube, unlit, 0, 3, 3},      // a run of its own
      {cube, unlit, 0, 2, 2},      // drawn alike right after: the same run goes on
      {sphere, unlit, 0, 1, 1},    // another mesh: a new run
      {cube, unlit, 5, 2, 2},      // an outlined layer: a run, collected as instances
      {MeshId{}, unlit, 0, 4, 0},  // no mesh: nothing
      {Graphics::MeshAt(999), unlit, 0, 4, 0},
      {cube, unlit, 0, 0, 0},  // none asked
      {cube, unlit, 0, -3, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(draw(c.mesh, c.material, c.layer, c.count, x), c.expectedRoom)
        << c.layer << " " << c.count;
    x += 10;
  }
  ASSERT_EQ(g.Particles().size(), 8u);
  ASSERT_EQ(g.ParticleRuns().size(), 3u);
  EXPECT_EQ(g.ParticleRuns()[0].count, 5);
  EXPECT_EQ(g.ParticleRuns()[1].mesh, sphere);
  EXPECT_EQ(g.ParticleRuns()[2].first, 6);
  EXPECT_EQ(g.Particles()[3].position, Vec3(10, 2, 3)) << "the second call's room follows";

  const std::vector<DrawInstance> drawn = Collect();
  ASSERT_EQ(drawn.size(), 2u) << "only the outlined layer's particles";
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].layer, 5);
    EXPECT_EQ(drawn[i].mesh, cube);
    EXPECT_EQ(Vec3(drawn[i].transform * Vec4(1, 0, 0, 1)),
              Vec3(30.5f + static_cast<float>(i), 2, 3));
  }
  world.Step(1.0f / 60);
  EXPECT_TRUE(g.Particles().empty());
  EXPECT_TRUE(g.ParticleRuns().empty());
  EXPECT_TRUE(Collect().empty());
}

// Scene data names meshes and materials; a name no library knows is a problem at its field.
// Two bones, "Hip" at the origin and "Hand" a unit above it, one vertex on each.
MeshData TwoBoneMesh() {
  MeshData m;
  m.vertices = {{Vec3(0), kUp, Color{}}, {Vec3(0, 1, 0), kUp, Color{}}, {Vec3(1, 0, 0), kUp, {}}};
  m.indices = {0, 1, 2};
  Mat4 aboveHip(1);
  aboveHip[3] = Vec4(0, -1, 0, 1);
  m.bones = {{"Hip", Mat4(1)}, {"Hand", aboveHip}};
  m.skin = {{0, 1}, {1, 1}, {0, 1}};
  return m;
}
[[maybe_unused]] const bool twoBoneRegistered = MeshLibrary::Register("Test/TwoBones", TwoBoneMesh);

Vec3 Placed(const BoneMatrix& m, Vec3 p) {
  return {glm::dot(m.rows[0], Vec4(p, 1)), glm::dot(m.rows[1], Vec4(p, 1)),
          glm::dot(m.rows[2], Vec4(p, 1))};
}

// A skinned renderer's bones carry its rest-pose vertices to where the bone objects are now; a
// bone it cannot find keeps its rest place, and the instance stands where the first bone takes
// the mesh (a ragdoll's pelvis), so it is culled and sized where it is seen.
TEST_F(GraphicsRenderers, SkinnedRendererPlacesVerticesByTheirBonesObjects) {
  SceneObject& figure = world.Scene().CreateObject("Figure");
  figure.SetPosition({10, 0, 0});
  SceneObject& hip = world.Scene().CreateObject("Hip", &figure);
  auto& skin = figure.AddComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(skin.SetMesh("Test/TwoBones"));
  std::vector<DrawInstance> drawn;
  std::vector<BoneMatrix> bones;

  world.Graphics().CollectInstances(drawn, bones);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(drawn[0].boneCount, 2);
  ASSERT_EQ(bones.size(), 2u);
  EXPECT_EQ(skin.Bone(0), &hip);
  EXPECT_EQ(skin.Bone(1), nullptr) << "no Hand";
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };
  EXPECT_TRUE(near(Placed(bones[0], Vec3(1, 0, 0)), {11, 0, 0}));
  EXPECT_TRUE(near(Placed(bones[1], Vec3(0, 1, 0)), {10, 1, 0})) << "the missing hand at rest";

  hip.SetLocalPosition({0, 0, 5});
  hip.SetLocalEulerAngles({0, 0, 90});
  world.Graphics().CollectInstances(drawn, bones);
  EXPECT_TRUE(near(Vec3(drawn[0].transform[3]), {10, 0, 5})) << "stands where the hip went";
  EXPECT_TRUE(near(Placed(bones[0], Vec3(0)), {10, 0, 5}));
  EXPECT_FALSE(near(Placed(bones[0], Vec3(1, 0, 0)), {11, 0, 5})) << "turned with the hip";
  EXPECT_TRUE(near(Placed(bones[1], Vec3(0, 1, 0)), Placed(bones[0], Vec3(0, 1, 0))))
      << "the missing hand follows where the mesh stands";

  skin.SetEnabled(false);
  world.Graphics().CollectInstances(drawn, bones);
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(bones.empty());
}

// Either renderer draws the names written before it is first live (as data or a tool write
// them), with the default material when none is named, and its tint follows every change of the
// colour, however many frames drew the one before.
TEST_F(GraphicsRenderers, EitherRendererDrawsItsNamesAndTheTintAsTheColourChanges) {
  struct Case {
    const char* type;
    const char* mesh;
    MeshDrawing& (*add)(SceneObject&);
  } const cases[] = {
      {"MeshRenderer", "Cube",
       [](SceneObject& o) -> MeshDrawing& { return o.AddComponent<MeshRenderer>(); }},
      {"SkinnedMeshRenderer", "Test/TwoBones",
       [](SceneObject& o) -> MeshDrawing& { return o.AddComponent<SkinnedMeshRenderer>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SceneObject& o = world.Scene().CreateObject(c.type);
    o.SetActive(false);
    MeshDrawing& r = c.add(o);
    r.mesh.name = c.mesh;
    o.SetActive(true);
    std::vector<DrawInstance> drawn = Collect();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].mesh, world.Graphics().FindMesh(c.mesh));
    EXPECT_EQ(drawn[0].material, world.Graphics().FindMaterial("Default"));
    EXPECT_NEAR(drawn[0].tint.g, 1, 1e-6f);

    r.SetColor({0.5f, 0.5f, 0.5f, 1});
    EXPECT_NEAR(Collect()[0].tint.g, 0.2140411f, 1e-6f);
    EXPECT_NEAR(Collect()[0].tint.g, 0.2140411f, 1e-6f) << "the same colour, drawn again";
    r.color = {1, 0, 1, 1};
    drawn = Collect();
    EXPECT_NEAR(drawn[0].tint.r, 1, 1e-6f) << "a colour written straight to the field";
    EXPECT_NEAR(drawn[0].tint.g, 0, 1e-6f);
    o.SetActive(false);
  }
}

TEST(GraphicsData, UnknownMeshOrMaterialNamesAreLoadErrorsAtTheirField) {
  struct Case {
    std::string fields, pointer, message;
  };
  const Case cases[] = {
      {R"("mesh": "Cube", "material": "Enemy", "color": "#FF8800")", "", ""},
      {R"("mesh": null)", "", ""},
      {R"("mesh": "Cueb")", "/objects/0/components/0/mesh", "unknown mesh \"Cueb\" (known: "},
      {R"("mesh": "Cube", "material": "Lava")", "/objects/0/components/0/material",
       "unknown material \"Lava\""},
      {R"("mesh": 3)", "/objects/0/components/0/mesh", "expected a mesh name or null, found 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    test::TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json", R"({"objects": [{"name": "A", "components": [
        {"type": "MeshRenderer", )" +
                                   c.fields + "}]}]}");
    const std::vector<Problem> problems = CheckData(dir.Path());
    if (c.pointer.empty()) {
      EXPECT_TRUE(problems.empty()) << problems[0].ToString();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "scenes/S.json");
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].ToString();
  }
}

TEST(GraphicsData, LoadedRendererResolvesItsNames) {
  test::TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("scenes/S.json", R"({"objects": [{"name": "A", "layer": 11, "components": [
      {"type": "MeshRenderer", "mesh": "Sphere", "material": "Gate"}]}]})");
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(test::EnterFirstScene(world, dir.Path(), assets));
  std::vector<DrawInstance> drawn;
  std::vector<BoneMatrix> bones;
  world.Graphics().CollectInstances(drawn, bones);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].mesh, world.Graphics().FindMesh("Sphere"));
  EXPECT_EQ(drawn[0].material, world.Graphics().FindMaterial("Gate"));
  EXPECT_EQ(drawn[0].layer, 11);
}

}  // namespace
}  // namespace sky
