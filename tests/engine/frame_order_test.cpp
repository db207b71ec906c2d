// The order of one frame, seen from inside it: each step leaves a mark, and the camera's view
// and a tween's value are read where the order says they must already be current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/cameras.h"
#include "engine/camera/virtual_camera.h"
#include "engine/data/fields.h"
#include "engine/tween/tweens.h"
#include "support/physics_test_world.h"

namespace sky::test {
namespace {

using Marks = std::vector<std::string>;

// Starts a routine that marks every resumption.
class Looper : public Component {
 public:
  Marks* marks = nullptr;
  void OnStart() override { StartRoutine(Loop()); }
  Routine Loop() {
    for (;;) {
      marks->push_back("routine");
      co_await NextFrame();
    }
  }
};

// Sits on the trigger; marks each notification it gets and moves the camera in late update.
class Probe : public Component {
 public:
  Marks* marks = nullptr;
  Ref<SceneObject> camera;
  Ref<SceneObject> doomed;
  float tweenAtUpdate = -1, tweenAtLate = -1;
  float* tweened = nullptr;
  Vec3 poseSetInLate{0, 0, 0};
  Vec3 viewAtGui{0, 0, 0};

  void Reflect(Fields& f) override { f.Method("Mark", &Probe::Mark); }
  void Mark() { marks->push_back("invoke"); }
  void OnTriggerEnter(Collider&) override { marks->push_back("trigger"); }
  void OnStart() override { marks->push_back("start"); }
  void OnUpdate() override {
    marks->push_back("update");
    tweenAtUpdate = *tweened;
    if (doomed) GetScene().Destroy(*doomed);
  }
  void OnLateUpdate() override {
    marks->push_back("late");
    tweenAtLate = *tweened;
    poseSetInLate = Vec3(static_cast<float>(Time().FrameCount()) + 5, 1, 2);
    camera->SetPosition(poseSetInLate);
  }
  void OnGui() override {
    marks->push_back("gui");
    viewAtGui = Cameras().View().position;
  }
};

class DestroyMark : public Component {
 public:
  Marks* marks = nullptr;
  void OnDestroy() override { marks->push_back("destroy"); }
};

TEST(FrameOrderTest, EachStepSeesTheStepsBeforeIt) {
  PhysicsWorld w;
  Marks marks;
  float value = 0;
  w.world.Cameras().defaultBlend = 0;
  SceneObject& cameraObject = w.world.Scene().CreateObject("camera");
  cameraObject.AddComponent<VirtualCamera>();
  w.world.Scene().CreateObject("looper").AddComponent<Looper>().marks = &marks;
  SceneObject& gate = w.Sphere("gate", {0, 0, 0}, 1, PhysicsWorld::kGate, true);
  SceneObject& mover = w.Sphere("mover", {10, 0, 0}, 0.25f, PhysicsWorld::kAlly);
  w.Step();
  marks.clear();

  // Everything below takes effect in the next frame.
  mover.SetPosition({0.5f, 0, 0});
  Probe& probe = gate.AddComponent<Probe>();
  probe.marks = &marks;
  probe.camera = &cameraObject;
  probe.tweened = &value;
  SceneObject& doomed = w.world.Scene().CreateObject("doomed");
  doomed.AddComponent<DestroyMark>().marks = &marks;
  probe.doomed = &doomed;
  probe.Invoke("Mark", 0);
  w.world.Tweens().defaultEase = Ease::Linear;
  w.world.Tweens().Float([&value] { return value; },
                         [&value, &marks](float v) {
                           value = v;
                           marks.push_back("tween");
                         },
                         1, 1, Ref<Handled>());
  w.Step();

  EXPECT_EQ(marks, (Marks{"trigger", "start", "update", "invoke", "routine", "tween", "late", "gui",
                          "destroy"}));
  EXPECT_EQ(probe.tweenAtUpdate, 0);
  EXPECT_GT(probe.tweenAtLate, 0) << "late update must see this frame's tweens";
  EXPECT_EQ(probe.viewAtGui, probe.poseSetInLate)
      << "the view must follow this frame's late update";

  // And so on every frame, not only the first.
  w.Step(3);
  EXPECT_GT(probe.tweenAtLate, probe.tweenAtUpdate);
  EXPECT_EQ(probe.viewAtGui, probe.poseSetInLate);
}

}  // namespace
}  // namespace sky::test
