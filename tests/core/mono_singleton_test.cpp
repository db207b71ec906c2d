// Scene singletons: registration, duplicates, and `instance` after its object is gone.
#include "core/mono_singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/list_holder.h"
#include "engine/world.h"

namespace sky {
namespace {

constexpr float kDt = 1.0f / 60;

// Names of the managers whose first frame found them stray; they may be gone when it is read.
std::vector<std::string> strayOnStart;

// Records what a deriving manager can see of its own status at creation and in its first frame.
// The base OnCreate has to run first, because it decides whether this object becomes the instance
// or a duplicate, and IsStray is read right after it.
class Manager : public MonoSingleton<Manager> {
 public:
  bool ownStepRan = false;
  bool strayOnCreate = false;
  void OnCreate() override {
    MonoSingleton::OnCreate();
    strayOnCreate = IsStray();
    ownStepRan = true;  // runs on a duplicate too
  }
  void OnStart() override {
    if (IsStray()) strayOnStart.push_back(Object().Name());
  }
  using MonoSingleton::IsStray;
};

// Owns a copy of the text, because the logger passes only a view of it.
struct Warning {
  std::string text;
  Logger::LogLevel level;
};

class SingletonTest : public testing::Test {
 protected:
  void SetUp() override {
    // The list is a global and keeps its entries between tests, so it is emptied before each one.
    strayOnStart.clear();
    // Every level is recorded here, so an empty list means that nothing at all was logged. The
    // watcher captures the fixture and must be dropped in TearDown before the fixture goes away.
    Logger::SetWatcher([this](std::string_view text, Logger::LogLevel level, const SceneObject*) {
      warnings.push_back({std::string(text), level});
    });
  }
  void TearDown() override { Logger::SetWatcher({}); }

  // One scene holding a manager object per name, all created before any first frame.
  std::vector<Manager*> Scene(World& world, std::initializer_list<const char*> names) {
    std::vector<Manager*> made;
    // Before `::` the name means the Scene class, not this method. The batch stays open until the
    // return, so callers see the managers after it has closed.
    Scene::CreationBatch batch(world.Scene());
    for (const char* name : names)
      made.push_back(&world.Scene().CreateObject(name).AddComponent<Manager>());
    return made;
  }

  std::vector<Warning> warnings;
};

TEST_F(SingletonTest, TheFirstStaysAndADuplicateDestroysItselfAtTheEndOfTheFrame) {
  World world;
  EXPECT_FALSE(Manager::instance);
  auto made = Scene(world, {"CameraRig", "CameraRig (1)"});
  Manager& first = *made[0];
  Manager& second = *made[1];
  // Taken before the frame because the second manager is destroyed at its end; the reference then
  // reads as empty, while `second` may no longer be used.
  Ref<SceneObject> duplicate = &second.Object();

  EXPECT_EQ(Manager::instance, &first);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text,
            "Duplicate singleton found for CameraRig. Destroying this: CameraRig (1)");
  EXPECT_EQ(warnings[0].level, Logger::LogLevel::Warning);
  EXPECT_FALSE(first.strayOnCreate);
  EXPECT_TRUE(second.strayOnCreate);
  EXPECT_TRUE(second.ownStepRan) << "a deriving class's own creation steps run on a duplicate";

  world.Step(kDt);
  EXPECT_EQ(strayOnStart, std::vector<std::string>{"CameraRig (1)"})
      << "the duplicate keeps working until the frame ends";
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(Manager::instance, &first);
}

// Destroying the registered object must free the place, so that a manager with the same name in
// the next scene is not taken for a duplicate.
TEST_F(SingletonTest, InstanceReadsNoneOnceDestroyedAndTheNextSceneRegistersWithoutWarning) {
  World world;
  Manager& old = *Scene(world, {"GameManager"})[0];
  world.Step(kDt);
  world.Scene().Destroy(old.Object());  // as when its scene is unloaded
  world.Step(kDt);
  EXPECT_FALSE(Manager::instance);
  EXPECT_EQ(Manager::instance, nullptr);

  Manager& next = *Scene(world, {"GameManager"})[0];
  EXPECT_EQ(Manager::instance, &next);
  EXPECT_TRUE(warnings.empty());
}

// The instance is static while its object belongs to a World, so it must read as none after the
// inner scope has destroyed that world, and a second world must be able to fill it again.
TEST_F(SingletonTest, InstanceOutlivesTheEngineThatFilledItAndReadsNone) {
  {
    World world;
    Scene(world, {"GameManager"});
    EXPECT_TRUE(Manager::instance);
  }
  EXPECT_FALSE(Manager::instance);
  World next;
  Scene(next, {"GameManager"});
  EXPECT_TRUE(Manager::instance);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SingletonTest, AKeptAliveInstanceStaysRegisteredAndItsCopyInALaterSceneIsADuplicate) {
  World world;
  Manager& kept = *Scene(world, {"Analytics"})[0];
  // Kept alive before the copy is created, so the older manager holds the place and the copy is
  // the one removed after the next frame.
  world.Scenes().KeepAlive(kept.Object());
  Manager& copy = *Scene(world, {"Analytics"})[0];
  EXPECT_TRUE(copy.IsStray());
  EXPECT_FALSE(kept.IsStray());
  world.Step(kDt);
  EXPECT_EQ(Manager::instance, &kept);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SingletonTest, ListHolderIsASingletonWithAnEmptyList) {
  World world;
  ListHolder& holder = world.Scene().CreateObject("ListHolder").AddComponent<ListHolder>();
  // Checked without running a frame: adding the component is enough to register it.
  EXPECT_EQ(ListHolder::instance, &holder);
  EXPECT_TRUE(holder.attackers.empty());
}

}  // namespace
}  // namespace sky
