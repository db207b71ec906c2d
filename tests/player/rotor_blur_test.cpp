// A rotor's look follows how fast it turns, whoever turns it and about whichever axis: blades
// alone while slow, the translucent disc alone once fast, both in between; a stopped clock
// keeps the look it had.
#include "player/rotor_blur.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"

namespace sky::test {
namespace {

constexpr float kDt = 1.0f / 60;

// Turns its object about `axis` at `speed` degrees per second, as the helicopter turns a rotor.
class Spinner : public Component {
 public:
  float speed = 0;
  Vec3 axis = kUp;
  void OnUpdate() override {
    Object().SetLocalRotation(Object().LocalRotation() *
                              AngleAxis(speed * Time().DeltaTime(), axis));
  }
};

class RotorBlurTest : public testing::Test {
 protected:
  void SetUp() override {
    Scene::CreationBatch batch(world.Scene());
    SceneObject& rotor = world.Scene().CreateObject("Rotor");
    SceneObject& disc = world.Scene().CreateObject("Disc", &rotor);
    blades = &rotor.AddComponent<MeshRenderer>();
    blades->SetMesh("Cube");
    blurred = &disc.AddComponent<MeshRenderer>();
    blurred->SetMesh("Cylinder");
    spinner = &rotor.AddComponent<Spinner>();
    blur = &world.Scene().CreateObject("Helicopter").AddComponent<RotorBlur>();
    blur->rotor = Ref<SceneObject>(&rotor);
    blur->disc = Ref<SceneObject>(&disc);
    blur->sharpSpeed = 90;
    blur->blurSpeed = 360;
  }
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }

  World world;
  MeshRenderer* blades = nullptr;
  MeshRenderer* blurred = nullptr;
  Spinner* spinner = nullptr;
  RotorBlur* blur = nullptr;
};

TEST_F(RotorBlurTest, TheLookFollowsTheSpeed) {
  struct Case {
    const char* name;
    float speed;
    Vec3 axis;
    float blur;  // 0 blades alone, 1 disc alone
  } cases[] = {
      {"still", 0, kUp, 0},
      {"slow", 60, kUp, 0},
      {"halfway: both, the disc half there", 225, kUp, 0.5f},
      {"fast", 1000, kUp, 1},
      {"fast the other way", -1000, kUp, 1},
      {"fast about its own z, as the tail rotor", 1000, kForward, 1},
      {"slowing down again", 30, kForward, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spinner->speed = c.speed;
    spinner->axis = c.axis;
    Step(3);
    EXPECT_NEAR(blur->blur, c.blur, 1e-3f);
    EXPECT_EQ(blades->Enabled(), c.blur < 1) << "blades";
    EXPECT_EQ(blurred->Enabled(), c.blur > 0) << "disc";
    if (c.blur > 0) {
      EXPECT_NEAR(blurred->color.a, c.blur, 1e-3f) << "the disc fades in";
    }
  }
}

TEST_F(RotorBlurTest, AStoppedClockKeepsTheLook) {
  spinner->speed = 1000;
  Step(3);
  ASSERT_FLOAT_EQ(blur->blur, 1);
  Step(5, 0);
  EXPECT_FLOAT_EQ(blur->blur, 1);
  EXPECT_FALSE(blades->Enabled());
  EXPECT_TRUE(blurred->Enabled());
}

}  // namespace
}  // namespace sky::test
