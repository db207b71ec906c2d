// Editing one field of a live component, as an inspector does: names resolve in the live scene,
// the component hears of an edit that took, and a refused value leaves nothing behind.
#include "engine/data/field_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/world.h"
#include "support/data_test_types.h"

namespace sky::test {
namespace {

class FieldEditTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(world.Scene());
    level = &world.Scene().CreateObject("Level");
    marker = &world.Scene().CreateObject("Marker", level);
    health = &level->AddComponent<DataHealth>();
    spawner = &world.Scene().CreateObject("Spawner").AddComponent<DataSpawner>();
    spawner->points = {Ref<SceneObject>(marker)};
    spawner->waves = {DataWave{4, 0.5f, Ref<SceneObject>(level)}};
  }
  nlohmann::json Fields() const {
    return WriteFields([this](sky::Fields& f) { spawner->Reflect(f); });
  }

  World world;
  SceneObject* level = nullptr;
  SceneObject* marker = nullptr;
  DataHealth* health = nullptr;
  DataSpawner* spawner = nullptr;
};

TEST_F(FieldEditTest, AnAcceptedValueResolvesInTheLiveSceneAndIsHeardOnce) {
  const struct {
    const char* field;
    nlohmann::json value;
    std::function<bool(const DataSpawner&)> took;
  } cases[] = {
      {"target", "Level/Marker", [this](const DataSpawner& s) { return s.target.Get() == marker; }},
      {"health", "Level", [this](const DataSpawner& s) { return s.health.Get() == health; }},
      {"theme", "Snow", [](const DataSpawner& s) { return s.theme == DataTheme::Snow; }},
      {"points",
       {"Level", nullptr},
       [this](const DataSpawner& s) {
         return s.points.size() == 2 && s.points[0].Get() == level && !s.points[1];
       }},
      // A record given in part keeps the rest of its values.
      {"waves",
       {{{"count", 7}}},
       [this](const DataSpawner& s) {
         return s.waves.size() == 1 && s.waves[0].count == 7 && s.waves[0].delay == 0.5f &&
                s.waves[0].spawnPoint.Get() == level;
       }},
  };
  for (const auto& c : cases) {
    const int before = spawner->validations;
    std::string error;
    EXPECT_TRUE(EditField(*spawner, c.field, c.value, nullptr, error)) << c.field << ": " << error;
    EXPECT_TRUE(c.took(*spawner)) << c.field << ": " << Fields().dump();
    EXPECT_EQ(spawner->validations, before + 1) << c.field;
  }
}

TEST_F(FieldEditTest, ARefusedValueNamesTheProblemAndLeavesEverythingAsItWas) {
  const struct {
    const char* field;
    nlohmann::json value;
    const char* message;
  } cases[] = {
      // The first element alone would read: the list must not come out half-replaced.
      {"points", {"Level", "Level/Nowhere"}, "DataSpawner/points/1: "},
      {"waves", {{{"count", 2}}, {{"count", "many"}}}, "DataSpawner/waves/1/count: "},
      {"health", "Level/Marker", "has no DataHealth"},
      {"target", "Gone", "no object \"Gone\""},
      // Without the data folder's templates no name can be resolved.
      {"prefab", "Enemy", "no template \"Enemy\""},
      {"ammoPerPhase", 1.5, "DataSpawner/ammoPerPhase: expected an integer"},
      {"theme", "Lava", "DataSpawner/theme: expected a DataTheme"},
      {"hp", 3, "DataSpawner has no field \"hp\""},
  };
  const nlohmann::json before = Fields();
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(EditField(*spawner, c.field, c.value, nullptr, error)) << c.field;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.field << ": " << error;
    EXPECT_EQ(Fields(), before) << c.field;
  }
  EXPECT_EQ(spawner->validations, 0);
}

}  // namespace
}  // namespace sky::test
