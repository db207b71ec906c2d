// The helicopter on its own: the pivot it makes, the circle it keeps across centres, the rotors'
// spin, and the doors' slides with the waits a routine takes from them.
#include "player/helo_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/world.h"

namespace sky::test {
namespace {

// Each fixture test starts with a fresh World holding a helicopter with two rotors, two doors and
// two centres to circle, then drives HeloController by direct calls and fixed steps of 1/60 s, so
// elapsed time is simply a frame count. Poses are compared with ones the test works out itself,
// from OnCircle or from the doors' closed x. WaitProbe awaits the Wait that a door call returns
// and turns its length into a frame number. The door-wait test builds its own World for each case,
// so no slide carries over from one to the next.
constexpr float kDt = 1.0f / 60;
constexpr float kTol = 1e-3f;
constexpr Vec3 kStart{5, 12, -21};
// Closed positions away from 0, so a door sent "back" to 0 shows.
constexpr float kLeftClosedX = 0.4f;
constexpr float kRightClosedX = -0.25f;

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(glm::distance(actual, expected), 0, kTol)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

// Records when the routine got past the wait it was handed.
class WaitProbe : public Component {
 public:
  // Empty until the wait is over, which tells "still waiting" apart from a resume at any frame
  // number.
  std::optional<int> resumedAtFrame;
  // Takes the Wait by value so that it lives in the coroutine's own frame; a reference could
  // dangle while the routine is suspended.
  Routine Await(Wait wait) {
    co_await std::move(wait);
    resumedAtFrame = Time().FrameCount();
  }
};

class HeloControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The batch lasts to the end of SetUp and so spans the Ref assignments below. The first test
    // reads the pivot and the recorded door positions before any Step, so the controller needs its
    // doors by the time the batch closes.
    Scene::CreationBatch batch(world.Scene());
    SceneObject& body = world.Scene().CreateObject("Helicopter");
    body.SetPosition(kStart);
    mainRotor = &world.Scene().CreateObject("MainRotor", &body);
    mainRotor->SetLocalPosition({0, 1.2f, 0});
    tailRotor = &world.Scene().CreateObject("TailRotor", &body);
    tailRotor->SetLocalEulerAngles({0, 90, 0});  // its own z runs across the body, as in the rig
    leftDoor = &world.Scene().CreateObject("LeftDoor", &body);
    // The non-zero y and z let the door tests show that a slide changes x alone.
    leftDoor->SetLocalPosition({kLeftClosedX, 0.05f, 0.3f});
    rightDoor = &world.Scene().CreateObject("RightDoor", &body);
    rightDoor->SetLocalPosition({kRightClosedX, 0.05f, -0.3f});
    helo = &body.AddComponent<HeloController>();
    helo->orbitAngle = -6;
    helo->orbitDistance = 22;
    helo->orbitHeight = 12;
    helo->orbitSpeed = 10;
    helo->mainRotor = Ref<SceneObject>(mainRotor);
    helo->tailRotor = Ref<SceneObject>(tailRotor);
    helo->leftDoor = Ref<SceneObject>(leftDoor);
    helo->rightDoor = Ref<SceneObject>(rightDoor);
    probe = &world.Scene().CreateObject("Probe").AddComponent<WaitProbe>();
    centre = &world.Scene().CreateObject("Centre");
    otherCentre = &world.Scene().CreateObject("OtherCentre");
    // Off the origin on every axis, height included, so the circle has to follow the centre in y
    // too: at bearing 0 the helicopter belongs at (125 - 22, -3 + 12, 50) = (103, 9, 50).
    otherCentre->SetPosition({125, -3, 50});
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kDt);
  }
  SceneObject& Body() const { return helo->Object(); }
  SceneObject& Pivot() const { return *helo->orbiter.Get(); }
  // Where the helicopter should hang when the pivot at `at` has turned `bearing` degrees.
  Vec3 OnCircle(Vec3 at, float bearing) const {
    // Turning about the up axis swings the -x arm and leaves the height as it is. Distance and
    // height are read from the controller at the time of the call, so a test that changes them
    // gets the matching circle.
    return at + AngleAxis(bearing, kUp) * Vec3(-helo->orbitDistance, helo->orbitHeight, 0);
  }

  World world;
  HeloController* helo = nullptr;
  SceneObject* mainRotor = nullptr;
  SceneObject* tailRotor = nullptr;
  SceneObject* leftDoor = nullptr;
  SceneObject* rightDoor = nullptr;
  SceneObject* centre = nullptr;
  SceneObject* otherCentre = nullptr;
  WaitProbe* probe = nullptr;
};

TEST_F(HeloControllerTest, MakesItsPivotAtTheRootAndStaysWhereItWasUntilGivenACentre) {
  ASSERT_TRUE(helo->orbiter);
  EXPECT_EQ(Pivot().Name(), "HeloOrbiter");
  EXPECT_EQ(Pivot().Parent(), nullptr);
  EXPECT_EQ(Body().Parent(), &Pivot());
  ExpectNear(Pivot().Position(), Vec3(0), "pivot at the world origin");
  ExpectNear(Body().Position(), kStart, "the helicopter kept its world position");
  EXPECT_FLOAT_EQ(helo->leftDoorClosedXPos, kLeftClosedX);
  EXPECT_FLOAT_EQ(helo->rightDoorClosedXPos, kRightClosedX);

  // Two seconds at 10 degrees a second would be 20 degrees about the origin. From kStart, about
  // 21.6 out, that is a shift of roughly 7.5 units, far beyond kTol.
  Step(120);
  ExpectNear(Body().Position(), kStart, "no circling before the first centre");
}

TEST_F(HeloControllerTest, ASecondCentreCarriesTheBearingReachedOnTheFirst) {
  Step();
  // No Step follows before the checks, so the placement has to happen inside the call itself.
  helo->SetOrbitCenter(*centre);
  ExpectNear(Body().Position(), OnCircle(centre->Position(), 0), "placed on the circle at once");
  ExpectNear(Body().LocalPosition(), Vec3(-22, 12, 0), "out on the pivot's -x side");
  // Two directions pin the whole rotation: the up vector gives the 6 degrees of roll, and an
  // unmoved forward vector rules out pitch and yaw.
  ExpectNear(Body().LocalRotation() * kUp, AngleAxis(-6, kForward) * kUp,
             "rolled, no pitch or yaw");
  ExpectNear(Body().LocalRotation() * kForward, kForward, "rolled, no pitch or yaw");

  Step(120);  // 2 s at 10 degrees a second
  ExpectNear(Body().Position(), OnCircle(centre->Position(), 20), "20 degrees round");

  // Called in mid-circle, at bearing 20. A controller that started afresh on a new centre would
  // sit at bearing 0 and miss the checks below.
  helo->SetOrbitCenter(*otherCentre);
  ExpectNear(Pivot().Position(), otherCentre->Position(), "pivot on the new centre");
  ExpectNear(Body().Position(), OnCircle(otherCentre->Position(), 20), "same bearing, new centre");
  Step(60);
  ExpectNear(Body().Position(), OnCircle(otherCentre->Position(), 30), "and goes on from there");
}

TEST_F(HeloControllerTest, AtSpeedZeroItHangsStillWhileTheRotorsSpin) {
  helo->orbitSpeed = 0;
  Step();
  helo->SetOrbitCenter(*centre);
  const Vec3 hanging = Body().Position();
  const Quat mainBefore = mainRotor->LocalRotation();
  // 45 frames at 1000 degrees a second make 750 degrees, 30 past two full turns, which moves a
  // unit vector by about 0.52. A frame count near whole turns would make a spinning rotor look
  // still.
  Step(45);
  ExpectNear(Body().Position(), hanging, "hangs still");
  EXPECT_GT(glm::distance(mainRotor->LocalRotation() * kRight, mainBefore * kRight), 0.1f)
      << "the main rotor still turns";
}

TEST_F(HeloControllerTest, RotorsTurnAThousandDegreesASecondAboutTheirOwnAxes) {
  struct Case {
    const char* name;
    SceneObject* rotor;
    Vec3 axis;  // in the rotor's own frame
  } cases[] = {{"main rotor about its own y", mainRotor, kUp},
               {"tail rotor about its own z", tailRotor, kForward}};
  Quat before[2];
  for (int i = 0; i < 2; ++i) before[i] = cases[i].rotor->LocalRotation();
  Step(60);  // one second: 1000 degrees, which leaves the rotor 280 degrees round
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].name);
    // The spin multiplies on the right, so it turns about the rotor's own axis. For the tail
    // rotor, already turned 90 degrees about y, multiplying on the left would spin it about the
    // parent's z instead.
    const Quat expected = before[i] * AngleAxis(1000, cases[i].axis);
    // Comparing three rotated axes accepts q and -q as the same pose, which comparing quaternion
    // components would not.
    for (Vec3 v : {kRight, kUp, kForward})
      ExpectNear(cases[i].rotor->LocalRotation() * v, expected * v, "rotor pose");
  }
}

TEST(HeloControllerDoors, EveryDoorCallWaitsOneSecondWhateverTheDoor) {
  struct Case {
    const char* name;
    bool open;
    HeloController::Door door;
  } cases[] = {
      {"open left", true, HeloController::Door::Left},
      {"open right", true, HeloController::Door::Right},
      {"open another value", true, static_cast<HeloController::Door>(7)},
      {"close left", false, HeloController::Door::Left},
      {"close right", false, HeloController::Door::Right},
      {"close another value", false, static_cast<HeloController::Door>(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    HeloController* helo = nullptr;
    WaitProbe* probe = nullptr;
    SceneObject* doors[2] = {};
    {
      Scene::CreationBatch batch(world.Scene());
      SceneObject& body = world.Scene().CreateObject("Helicopter");
      helo = &body.AddComponent<HeloController>();
      doors[0] = &world.Scene().CreateObject("LeftDoor", &body);
      doors[1] = &world.Scene().CreateObject("RightDoor", &body);
      helo->leftDoor = Ref<SceneObject>(doors[0]);
      helo->rightDoor = Ref<SceneObject>(doors[1]);
      probe = &world.Scene().CreateObject("Probe").AddComponent<WaitProbe>();
    }
    world.Step(kDt);
    if (!c.open) {
      // Close from open, so a closing door moves.
      helo->OpenDoors();
      // 70 frames outlast the one-second slide, so the doors are at rest before their positions
      // are noted.
      for (int i = 0; i < 70; ++i) world.Step(kDt);
    }
    const Vec3 before[2] = {doors[0]->LocalPosition(), doors[1]->LocalPosition()};
    // Taken before the door call, so the frames counted below run from the call itself.
    const int start = world.Time().FrameCount();
    Wait wait = c.open ? helo->OpenDoor(c.door) : helo->CloseDoor(c.door);
    EXPECT_EQ(wait.GetKind(), Wait::Kind::Seconds);
    probe->StartRoutine(probe->Await(std::move(wait)));
    // 58 frames are 0.967 s; the 4 after the check bring the total to 62, or 1.033 s. The two
    // checks bracket the one-second mark with room for a frame of rounding.
    for (int i = 0; i < 58; ++i) world.Step(kDt);
    EXPECT_FALSE(probe->resumedAtFrame) << "still waiting just before 1 s";
    for (int i = 0; i < 4; ++i) world.Step(kDt);
    ASSERT_TRUE(probe->resumedAtFrame) << "resumed by 1 s";
    EXPECT_NEAR(*probe->resumedAtFrame - start, 60, 1);

    const bool known =
        c.door == HeloController::Door::Left || c.door == HeloController::Door::Right;
    for (int d = 0; d < 2; ++d) {
      // Index 0 is the left door and 1 the right. A value that is neither moves no door, yet its
      // Wait still has to last the full second.
      const bool moves = known && d == (c.door == HeloController::Door::Right ? 1 : 0);
      EXPECT_EQ(doors[d]->LocalPosition() != before[d], moves) << (d ? "right" : "left") << " door";
    }
  }
}

TEST_F(HeloControllerTest, AClosedDoorIsBackAtItsRecordedXWhateverCameBefore) {
  struct Case {
    const char* name;
    HeloController::Door door;
    SceneObject* object;
    float closedX;
  } cases[] = {{"left", HeloController::Door::Left, leftDoor, kLeftClosedX},
               {"right", HeloController::Door::Right, rightDoor, kRightClosedX}};
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& door = *c.object;
    const Vec3 closed = door.LocalPosition();
    // The returned Wait is dropped: the slide runs on without a routine awaiting it.
    helo->OpenDoor(c.door);
    Step(30);
    // Midway between closed and open: (0.4 - 1.5) / 2 = -0.55 for the left door and (-0.25 - 1.5)
    // / 2 = -0.875 for the right. The tolerance is less than one frame of travel, so an eased
    // slide would have to pass through the middle at the same moment to get by.
    EXPECT_NEAR(door.LocalPosition().x, (c.closedX - 1.5f) / 2, 0.02f) << "halfway: a linear slide";
    // 61 frames in all, one more than the slide needs.
    Step(31);
    ExpectNear(door.LocalPosition(), Vec3(-1.5f, closed.y, closed.z), "open: x -1.5 only");
    // Shut halfway, open again halfway, then shut for good: the last move decides.
    helo->CloseDoor(c.door);
    Step(30);
    helo->OpenDoor(c.door);
    Step(20);
    // The reopening is only 20 frames old here. If it kept running beside the new close, the door
    // could end at -1.5 instead of its recorded x.
    helo->CloseDoor(c.door);
    Step(70);
    ExpectNear(door.LocalPosition(), closed, "closed at the recorded x");
  }
}

TEST_F(HeloControllerTest, ClosingDoorsNeverOpenedKeepsThemWhereTheyAre) {
  Step();
  const Vec3 left = leftDoor->LocalPosition();
  const Vec3 right = rightDoor->LocalPosition();
  helo->CloseDoors();
  // Checked after every frame, since a door that jumped open and slid shut again would look right
  // at the end.
  for (int i = 0; i < 70; ++i) {
    Step();
    ExpectNear(leftDoor->LocalPosition(), left, "left door");
    ExpectNear(rightDoor->LocalPosition(), right, "right door");
    // One bad frame is enough; stopping here avoids repeating the same failure for the rest of the
    // loop.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace sky::test
