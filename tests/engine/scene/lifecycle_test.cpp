// Order of component notifications across creation, frames, activation and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"

namespace sky {
namespace {

std::vector<std::string> journal;

class Probe : public Component {
 public:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnDisable() override { Note("disable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnGui() override { Note("gui"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* what) { journal.push_back(Name() + ":" + what); }
};

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  void Step() { world.Step(1.0f / 60); }
  World world;
};

TEST_F(LifecycleTest, BatchCreatesEverythingBeforeAnyStartAndLatePassFollowsAllUpdates) {
  {
    Scene::CreationBatch batch(world.Scene());
    world.Scene().CreateObject("a").AddComponent<Probe>();
    world.Scene().CreateObject("b").AddComponent<Probe>();
    EXPECT_TRUE(journal.empty()) << "notifications wait for the batch to close";
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
  journal.clear();
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update",
                                               "a:late", "b:late", "a:gui", "b:gui"}));
  journal.clear();
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "b:update", "a:late", "b:late", "a:gui",
                                               "b:gui"}));
}

TEST_F(LifecycleTest, UpdatesKeepTheOrderComponentsCameAliveInWhenOthersGo) {
  std::vector<SceneObject*> objects;
  for (const char* name : {"a", "b", "c", "d"}) {
    objects.push_back(&world.Scene().CreateObject(name));
    objects.back()->AddComponent<Probe>();
  }
  Step();
  world.Scene().Destroy(*objects[0]);
  objects[2]->SetActive(false);
  Step();
  objects[2]->SetActive(true);  // back after the others, as it came alive again last
  world.Scene().CreateObject("e").AddComponent<Probe>();
  Step();
  journal.clear();
  Step();
  std::vector<std::string> updates;
  for (const std::string& line : journal)
    if (line.ends_with(":update")) updates.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(updates, (std::vector<std::string>{"b", "d", "c", "e"}));
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrame) {
  SceneObject& a = world.Scene().CreateObject("a");
  a.AddComponent<Probe>();
  SceneObject& child = world.Scene().CreateObject("child", &a);
  Ref<Probe> childProbe = &child.AddComponent<Probe>();
  Ref<SceneObject> ref = &a;
  Step();
  journal.clear();

  world.Scene().Destroy(a);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  EXPECT_TRUE(a.IsDestroying());
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "child:update", "a:late", "child:late",
                                               "a:gui", "child:gui", "a:disable", "a:destroy",
                                               "child:disable", "child:destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childProbe);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(world.Scene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ActivationFollowsTheHierarchy) {
  SceneObject& parent = world.Scene().CreateObject("p");
  SceneObject& child = world.Scene().CreateObject("c", &parent);
  child.AddComponent<Probe>();
  Step();
  journal.clear();

  parent.SetActive(false);
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"c:disable"})) << "no calls while inactive";
  journal.clear();

  parent.SetActive(true);
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"c:enable", "c:update", "c:late", "c:gui"}))
      << "creation and start happen once only";
}

TEST_F(LifecycleTest, ObjectCreatedInactiveIsCreatedOnFirstActivation) {
  SceneObject* o;
  {
    Scene::CreationBatch batch(world.Scene());
    o = &world.Scene().CreateObject("o");
    o->AddComponent<Probe>();
    o->SetActive(false);
  }
  Step();
  EXPECT_TRUE(journal.empty());
  o->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"o:create", "o:enable"}));
  journal.clear();
  Step();
  EXPECT_EQ(journal.front(), "o:start");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameCallsButItsObjectStaysActive) {
  SceneObject& o = world.Scene().CreateObject("o");
  Probe& p = o.AddComponent<Probe>();
  p.SetEnabled(false);
  Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"o:create", "o:enable", "o:disable"}));
  journal.clear();
  p.SetEnabled(true);
  Step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"o:enable", "o:start", "o:update", "o:late", "o:gui"}));
  EXPECT_TRUE(o.ActiveInHierarchy());
}

// A component that destroys, creates and deactivates others from inside its update.
class Meddler : public Component {
 public:
  Ref<SceneObject> victim;
  void OnUpdate() override {
    if (SceneObject* v = victim.Get()) {
      v->SetActive(false);
      GetWorld().Scene().Destroy(*v);
      GetWorld().Scene().CreateObject("late").AddComponent<Probe>();
    }
  }
};

TEST_F(LifecycleTest, ChangesDuringAPassAreSafe) {
  world.Scene().CreateObject("m").AddComponent<Meddler>().victim = &world.Scene().CreateObject("v");
  world.Scene().Find("v")->AddComponent<Probe>();
  Step();
  Step();
  EXPECT_EQ(world.Scene().Find("v"), nullptr);
  ASSERT_NE(world.Scene().Find("late"), nullptr);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "late:start"), journal.end());
}

TEST_F(LifecycleTest, AppPauseReachesLiveComponents) {
  struct Pausable : Component {
    std::vector<bool> seen;
    void OnAppPause(bool paused) override { seen.push_back(paused); }
  };
  Pausable& live = world.Scene().CreateObject("live").AddComponent<Pausable>();
  SceneObject& off = world.Scene().CreateObject("off");
  Pausable& sleeping = off.AddComponent<Pausable>();
  off.SetActive(false);
  world.NotifyAppPause(true);
  world.NotifyAppPause(false);
  EXPECT_EQ(live.seen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(sleeping.seen.empty());
}

}  // namespace
}  // namespace sky
