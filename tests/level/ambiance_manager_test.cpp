// The scene's ambiance: what reaches the shaders' global parameters on creation and after an
// edit, and that a value outside a field's range is refused without a trace.
#include "level/ambiance_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/field_edit.h"
#include "engine/data/field_types.h"
#include "engine/render/graphics.h"
#include "engine/world.h"

namespace sky {
namespace {

// sRGB 0.5, 0.25 and 128/255 as linear intensities.
constexpr float kHalfLinear = 0.214041f;
// The sRGB decoding curve gives ((0.25 + 0.055) / 1.055) ^ 2.4 = 0.050876.
constexpr float kQuarterLinear = 0.050876f;
// This is the grey of #808080. Its linear value is about 0.0018 above that of 0.5, far more than
// the 1e-5 tolerance of ExpectColor, so the two need separate constants.
constexpr float k80Linear = 0.215861f;

// Published walks this list in order, so index i in a snapshot belongs to name i here. The refusal
// test relies on that to name the parameter that changed.
const char* const kGlobals[] = {"_shadowColor",      "_horizonColor",
                                "_skyColor",         "_horizonLength",
                                "_horizonShift",     "_fogColor",
                                "_linearFogStart",   "_linearFogDepth",
                                "_linearFogPow",     "_verticalFogStartHeight",
                                "_verticalFogDepth", "_verticalFogBlend"};

std::vector<Color> Published(const Graphics& g) {
  std::vector<Color> out;
  for (const char* name : kGlobals) out.push_back(g.GlobalColor(name, {-9, -9, -9, -9}));
  return out;
}

// Compares channel by channel with a tolerance, because the expected linear values are written to
// six decimals and the conversion rounds.
void ExpectColor(Color got, Color want, std::string_view what) {
  EXPECT_NEAR(got.r, want.r, 1e-5) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5) << what;
}

class AmbianceTest : public testing::Test {
 protected:
  // A manager whose fields `set` fills before it is created, as a scene load does.
  template <class F>
  AmbianceManager& Make(F set) {
    // The batch lasts until the function returns, so set(m) has filled the fields before the
    // creation is completed. Without it the manager could publish its defaults first.
    Scene::CreationBatch batch(world.Scene());
    auto& m = world.Scene().CreateObject("Ambiance").AddComponent<AmbianceManager>();
    set(m);
    return m;
  }

  World world;
};

// The fog numbers run from 11 to 16 without a repeat, so two parameters published under each
// other's names would fail. Fields are assigned directly here, which skips the range check of
// EditField: a horizonShift of 2 is taken, while the same value is refused as an edit further
// down.
TEST_F(AmbianceTest, CreationPublishesEveryValueUnderItsOwnName) {
  Make([](AmbianceManager& m) {
    m.shadowColor = {0.5f, 0.5f, 0.5f, 0.5f};
    m.horizonColor = {0.5f, 0.5f, 0.5f, 0.5f};
    m.skyColor = {0.25f, 0.5f, 1, 0.75f};
    m.horizonLength = 0.4f;
    m.horizonShift = 2;
    m.fogColor = {1, 0.25f, 0, 0.3f};
    m.linearFogStart = 11;
    m.linearFogDepth = 12;
    m.linearFogBlend = 13;
    m.verticalFogStart = 14;
    m.verticalFogDepth = 15;
    m.verticalFogBlend = 16;
  });
  const Graphics& g = world.Graphics();
  // Plain numbers travel in the red channel with the other three at zero. The horizon shift is
  // published negated, so 2 becomes -2. Horizon, sky and fog colours are converted from sRGB to
  // linear, but their alpha is not: 0.75 stays 0.75.
  const struct {
    const char* global;
    Color value;
  } cases[] = {
      {"_shadowColor", {0.5f, 0.5f, 0.5f, 0.5f}},  // used as given
      {"_horizonColor", {kHalfLinear, kHalfLinear, kHalfLinear, 0.5f}},
      {"_skyColor", {kQuarterLinear, kHalfLinear, 1, 0.75f}},
      {"_horizonLength", {0.4f, 0, 0, 0}},
      {"_horizonShift", {-2, 0, 0, 0}},
      {"_fogColor", {1, kQuarterLinear, 0, 0.3f}},
      {"_linearFogStart", {11, 0, 0, 0}},
      {"_linearFogDepth", {12, 0, 0, 0}},
      {"_linearFogPow", {13, 0, 0, 0}},
      {"_verticalFogStartHeight", {14, 0, 0, 0}},
      {"_verticalFogDepth", {15, 0, 0, 0}},
      {"_verticalFogBlend", {16, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(g.HasGlobal(c.global)) << c.global;
    ExpectColor(g.GlobalColor(c.global), c.value, c.global);
  }
}

// No world step runs between the edit and the check, so the new value has to be published within
// EditField itself. The shadow colour again goes out unconverted, and a hex colour without alpha
// gets an alpha of 1.
TEST_F(AmbianceTest, AnEditPublishesAtOnce) {
  AmbianceManager& m = Make([](AmbianceManager&) {});
  const struct {
    const char* field;
    nlohmann::json value;
    const char* global;
    Color published;
  } cases[] = {
      {"horizonShift", 0.25, "_horizonShift", {-0.25f, 0, 0, 0}},
      {"horizonColor", "#808080", "_horizonColor", {k80Linear, k80Linear, k80Linear, 1}},
      {"shadowColor", {0.5, 0.25, 0, 0.5}, "_shadowColor", {0.5f, 0.25f, 0, 0.5f}},
      {"linearFogBlend", 2.5, "_linearFogPow", {2.5f, 0, 0, 0}},
      {"verticalFogStart", -3, "_verticalFogStartHeight", {-3, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(EditField(m, c.field, c.value, nullptr, error)) << c.field << ": " << error;
    ExpectColor(world.Graphics().GlobalColor(c.global), c.published, c.field);
  }
}

TEST_F(AmbianceTest, AnEditOutsideTheRangeIsRefusedAndChangesNothing) {
  AmbianceManager& m = Make([](AmbianceManager& m) {
    m.skyColor = {0.2f, 0.4f, 0.6f, 1};
    m.horizonLength = 0.5f;
  });
  // The messages are matched as substrings, so most rows give only the part that matters: the
  // field's path and its limits. A bad colour channel is named by its index, as in /skyColor/1 for
  // 1.5 in green.
  const struct {
    const char* field;
    nlohmann::json value;
    const char* message;
  } cases[] = {
      {"horizonShift", 2, "AmbianceManager/horizonShift: expected a number from -1 to 1, found 2"},
      {"horizonLength", 0, "/horizonLength: expected a number from 0.01 to 1"},
      {"linearFogBlend", 20, "/linearFogBlend: expected a number from 0.1 to 15"},
      {"verticalFogBlend", 0.05, "/verticalFogBlend: expected a number from 0.1 to 15"},
      {"linearFogDepth", 0, "/linearFogDepth: expected a number greater than 0"},
      {"verticalFogStart", 1e9, "/verticalFogStart: expected a number from -1000000"},
      // One bad channel among good ones: none of them is taken.
      {"skyColor", {0.9, 1.5, 0.9}, "/skyColor/1: expected a number from 0 to 1, found 1.5"},
      {"fogColor", "dusk", "/fogColor"},
      {"fogDensity", 1, "no field \"fogDensity\""},
  };
  // Writes the manager's reflected fields as JSON, so one comparison covers them all, not just the
  // one being edited.
  const auto fields = [&m] { return WriteFields([&m](Fields& f) { m.Reflect(f); }); };
  // Both snapshots are taken once, before the loop. A refused edit that leaked a change would
  // therefore also fail the cases after it.
  const nlohmann::json before = fields();
  const std::vector<Color> published = Published(world.Graphics());
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(EditField(m, c.field, c.value, nullptr, error)) << c.field;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.field << ": " << error;
    EXPECT_EQ(fields(), before) << c.field;
    const std::vector<Color> now = Published(world.Graphics());
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], published[i]) << kGlobals[i];
  }
}

}  // namespace
}  // namespace sky
