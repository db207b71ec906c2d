// Small component and record types the data tests load, clone and check.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/data/fields.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace sky::test {

SKY_ENUM(DataTheme, Grass, Desert, Snow);

struct DataWave {
  int count = 0;
  float delay = 0;
  Ref<SceneObject> spawnPoint;
  void Reflect(Fields& f) {
    f("count", count);
    f("delay", delay);
    f("spawnPoint", spawnPoint);
  }
};

class DataHealth : public Component {
 public:
  int hp = 1;
  void Reflect(Fields& f) override { f("hp", hp); }
};

class DataSpawner : public Component {
 public:
  int ammoPerPhase = 0;
  float speed = 0;
  bool loop = false;
  std::string label;
  Vec3 offset{0};
  Quat tilt{1, 0, 0, 0};
  Color tint;
  DataTheme theme = DataTheme::Grass;
  Ref<SceneObject> target;
  Ref<DataHealth> health;
  TemplateRef prefab;
  std::vector<Ref<SceneObject>> points;
  std::vector<DataWave> waves;

  int creations = 0;
  int ammoAtCreate = -1;  // what OnCreate saw: fields must be set before it runs
  SceneObject* targetAtCreate = nullptr;
  int validations = 0;  // field edits that took (field_edit.h)

  void Reflect(Fields& f) override {
    f("ammoPerPhase", ammoPerPhase);
    f("speed", speed);
    f("loop", loop);
    f("label", label);
    f("offset", offset);
    f("tilt", tilt);
    f("tint", tint);
    f("theme", theme);
    f("target", target);
    f("health", health);
    f("prefab", prefab);
    f("points", points);
    f("waves", waves);
  }
  void OnValidate() override { ++validations; }
  void OnCreate() override {
    ++creations;
    ammoAtCreate = ammoPerPhase;
    targetAtCreate = target.Get();
  }
};

// Enums declared in the class, one open to any number, a curve and a template that must carry a
// DataHealth.
class DataPlatform : public Component {
 public:
  SKY_MEMBER_ENUM(Kind, Regular, Boss);
  SKY_OPEN_MEMBER_ENUM(Ring, First, Second, Third);
  Kind kind = Kind::Regular;
  Ring ring = Ring::First;
  Curve fall;
  TypedTemplateRef<DataHealth> enemyPrefab;
  void Reflect(Fields& f) override {
    f("kind", kind);
    f("ring", ring);
    f("fall", fall);
    f("enemyPrefab", enemyPrefab);
  }
};

// A data directory in the temp folder, removed with the object.
class TempDataDir {
 public:
  TempDataDir();
  ~TempDataDir();
  void Write(const std::string& relative, const std::string& text) const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Loads the data folder into `world` and enters its first scene; fails, naming the first problem,
// unless all of that went without one. `assets` must outlive the world's use of the scene.
::testing::AssertionResult EnterFirstScene(World& world, const std::filesystem::path& dir,
                                           std::unique_ptr<Assets>& assets);

// A file of the source tree (e.g. "data/layers.json") as text; an empty or missing one fails the
// test, so a fixture built from shipped data never silently loses a file.
std::string ReadSourceFile(const std::string& relative);

// The object at `path` in the world's scene; a missing one fails the test and yields a stand-in,
// so the rest of the test can go on reporting.
SceneObject& FindOrFail(World& world, const char* path);

}  // namespace sky::test
