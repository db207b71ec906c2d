// Values that parse but no game could use (a canvas a trillionth of a pixel wide, a pool of two
// billion clones): the check refuses each at the value itself, and a value at its bound loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/game_data.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

// One object carrying `components` (a JSON list).
std::string Scene(const std::string& components) {
  return R"({"objects": [{"name": "A", "components": )" + components + "}]}";
}

std::string Points(int count) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) list += std::string(i ? ", " : "") + "[0, 0, 0]";
  return list + "]";
}

void WritePoolData(const TempDataDir& dir, const std::string& startingPoolSize) {
  dir.Write("templates/Ally.json", R"({"components": [{"type": "StandardPoolable"}]})");
  dir.Write("assets/PoolRecipe/Allies.json",
            R"({"startingPoolSize": )" + startingPoolSize +
                R"(, "poolType": "Dynamic", "poolablePrefab": "Ally"})");
}

TEST(ValueRanges, ValueOutsideItsFieldsRangeIsReportedAtTheValue) {
  struct Case {
    const char* what;
    std::string scene;                   // scenes/S.json
    std::string poolSize;                // when set, a pool recipe with this starting size
    std::string file, pointer, message;  // of the first problem
    size_t count = 1;                    // each bad component is a problem of its own
  };
  const std::string s = "scenes/S.json";
  const std::string canvasWith = R"([{"type": "Canvas"}, {"type": "RectTransform", "size": )";
  const Case cases[] = {
      {"canvas a trillionth of a pixel",
       Scene(R"([{"type": "Canvas", "referenceResolution": [1e-30, 1e-30]}])"), "", s,
       "/objects/0/components/0/referenceResolution/0",
       "expected a number from 1 to 16384, found 1e-30", 2},
      {"box wider than any screen", Scene(canvasWith + "[100, 1e30]}]"), "", s,
       "/objects/0/components/1/size/1", "expected a number from -100000 to 100000, found 1e+30"},
      {"pool of a hundred million", Scene("[]"), "100000000", "assets/PoolRecipe/Allies.json",
       "/startingPoolSize", "expected an integer from 0 to 10000, found 100000000"},
      {"pool of the largest int", Scene("[]"), "2147483647", "assets/PoolRecipe/Allies.json",
       "/startingPoolSize", "found 2147483647"},
      {"negative pool", Scene("[]"), "-1", "assets/PoolRecipe/Allies.json", "/startingPoolSize",
       "expected an integer from 0 to 10000, found -1"},
      {"particles of the largest int",
       Scene(R"([{"type": "ParticleEffect", "maxParticles": 2147483647}])"), "", s,
       "/objects/0/components/0/maxParticles", "expected an integer from 0 to 10000"},
      {"negative particle size", Scene(R"([{"type": "ParticleEffect", "startSize": -0.5}])"), "", s,
       "/objects/0/components/0/startSize", "expected a number from 0 to 10000, found -0.5"},
      {"negative box side", Scene(R"([{"type": "BoxCollider", "size": [1, -2, 1]}])"), "", s,
       "/objects/0/components/0/size/1", "found -2"},
      {"negative canvas scale",
       Scene(R"([{"type": "Canvas", "worldSpace": true, "worldScale": -0.01}])"), "", s,
       "/objects/0/components/0/worldScale",
       "expected a number greater than 0 and at most 100, found -0.01"},
      {"colour channel above 1", Scene(R"([{"type": "Image", "color": [1, 1.5, 1]}])"), "", s,
       "/objects/0/components/0/color/1", "expected a number from 0 to 1, found 1.5"},
      {"font size 0", Scene(R"([{"type": "Text", "fontSize": 0}])"), "", s,
       "/objects/0/components/0/fontSize", "expected a number from 1 to 4096, found 0"},
      {"planet-sized sphere", Scene(R"([{"type": "SphereCollider", "radius": 4.3e9}])"), "", s,
       "/objects/0/components/0/radius", "expected a number from 0 to 10000"},
      {"line over its point cap",
       Scene(R"([{"type": "LineRenderer", "positions": )" + Points(4097) + "}]"), "", s,
       "/objects/0/components/0/positions/4096",
       "expected a list of at most 4096 items, found 4097 items"},
      {"point of a line beyond the world",
       Scene(R"([{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 2e6, 0]]}])"), "", s,
       "/objects/0/components/0/positions/1/1",
       "expected a number from -1000000 to 1000000, found 2000000"},
      {"horizon shifted beyond the sky",
       Scene(R"([{"type": "AmbianceManager", "horizonShift": 1.5}])"), "", s,
       "/objects/0/components/0/horizonShift", "expected a number from -1 to 1, found 1.5"},
      {"number beyond a float", Scene(R"([{"type": "Animator", "speed": 1e39}])"), "", s,
       "/objects/0/components/0/speed", "expected a number, found 1e+39"},
      {"value inside a record in a list",
       Scene(R"([{"type": "Ragdoll", "bones": [{"restPosition": [0, 0, -3e6]}]}])"), "", s,
       "/objects/0/components/0/bones/0/restPosition/2", "found -3000000"},
      {"object far outside the world", R"({"objects": [{"name": "A", "position": [0, 1e7, 0]}]})",
       "", s, "/objects/0/position/1", "expected a number from -1000000 to 1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir dir;
    dir.Write("build.json", R"({"scenes": ["S"]})");
    dir.Write("scenes/S.json", c.scene);
    if (!c.poolSize.empty()) WritePoolData(dir, c.poolSize);
    const std::vector<Problem> problems = CheckData(dir.Path());
    ASSERT_EQ(problems.size(), c.count) << (problems.empty() ? "" : problems.back().ToString());
    EXPECT_EQ(problems[0].file, c.file);
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].ToString();
  }
}

TEST(ValueRanges, TemplatesAndInstanceOverridesAreHeldToTheSameRanges) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("templates/Hud.json", R"({"components": [{"type": "Canvas"}],
    "children": [{"name": "Label", "components": [{"type": "Text", "fontSize": -3}]}]})");
  dir.Write("templates/Panel.json", R"({"components": [{"type": "Canvas"}]})");
  dir.Write("scenes/S.json", R"({"objects": [{"template": "Panel", "overrides": [
    {"path": "", "type": "Canvas", "fields": {"referenceResolution": [720, 0]}}]}]})");
  std::vector<std::string> found;
  for (const Problem& p : CheckData(dir.Path())) found.push_back(p.file + ":" + p.pointer);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "scenes/S.json:/objects/0/overrides/0/fields/referenceResolution/1",
                       "templates/Hud.json:/children/0/components/0/fontSize",
                   }));
}

TEST(ValueRanges, ValuesAtTheirBoundsLoad) {
  TempDataDir dir;
  dir.Write("build.json", R"({"scenes": ["S"]})");
  dir.Write("scenes/S.json", Scene(R"([
    {"type": "Canvas", "referenceResolution": [1, 16384], "matchWidthOrHeight": 1},
    {"type": "Text", "fontSize": 1, "color": [0, 1, 0, 1]},
    {"type": "SphereCollider", "radius": 10000},
    {"type": "LineRenderer", "positions": )" +
                                   Points(4096) + "}]"));
  ASSERT_TRUE(CheckData(dir.Path()).empty()) << CheckData(dir.Path())[0].ToString();
  World world;
  std::unique_ptr<Assets> assets;
  ASSERT_TRUE(EnterFirstScene(world, dir.Path(), assets));
  SceneObject* a = world.Scene().Find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetComponent<Canvas>()->referenceResolution, Vec2(1, 16384));
  EXPECT_EQ(a->GetComponent<Text>()->fontSize, 1);
  EXPECT_EQ(a->GetComponent<SphereCollider>()->radius, 10000);
  EXPECT_EQ(a->GetComponent<LineRenderer>()->PositionCount(), 4096);
}

// An inspector lists a field's limits from the same Reflect list the loader reads.
TEST(ValueRanges, LimitsReachEveryFieldsVisitor) {
  struct Lister : Fields {
    std::vector<std::pair<std::string, Limits>> seen;
    void Field(std::string_view name, const FieldType&, void*, const Limits& limits) override {
      seen.emplace_back(name, limits);
    }
  } lister;
  Canvas canvas;
  canvas.Reflect(lister);
  auto limitsOf = [&](const std::string& name) {
    for (const auto& [n, l] : lister.seen)
      if (n == name) return l;
    ADD_FAILURE() << name << " not listed";
    return Limits{};
  };
  EXPECT_EQ(limitsOf("referenceResolution").Expected(false), "a number from 1 to 16384");
  EXPECT_EQ(limitsOf("worldScale").Expected(false), "a number greater than 0 and at most 100");
  EXPECT_FALSE(limitsOf("worldSpace").BoundsNumbers());
  LineRenderer line;
  lister.seen.clear();
  line.Reflect(lister);
  EXPECT_EQ(limitsOf("positions").maxItems, static_cast<size_t>(LineRenderer::kMaxPoints));
}

}  // namespace
}  // namespace sky::test
