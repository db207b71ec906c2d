#include "player/helo_controller.h"

#include "engine/data/fields.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tweens.h"

namespace sky {

SKY_REGISTER_COMPONENT(HeloController);

namespace {

constexpr float kRotorDegreesPerSecond = 1000;
// A local x shared by both doors, not an offset from where each one stands when closed.
constexpr float kDoorOpenX = -1.5f;

}  // namespace

void HeloController::Reflect(Fields& f) {
  f("orbitAngle", orbitAngle, Range(-90, 90));
  f("orbitDistance", orbitDistance, NonNegative().Max(1000));
  f("orbitHeight", orbitHeight, Range(-1000, 1000));
  f("orbitSpeed", orbitSpeed, Range(-360, 360));
  f("mainRotor", mainRotor);
  f("tailRotor", tailRotor);
  f("leftDoor", leftDoor);
  f("rightDoor", rightDoor);
}

void HeloController::OnCreate() {
  SceneObject& pivot = GetScene().CreateObject("HeloOrbiter");
  orbiter = Ref<SceneObject>(&pivot);
  Object().SetParent(&pivot, true);
  // The doors' positions at creation become their closed positions, so they must be shut in the
  // scene.
  if (const SceneObject* door = rightDoor.Get()) rightDoorClosedXPos = door->LocalPosition().x;
  if (const SceneObject* door = leftDoor.Get()) leftDoorClosedXPos = door->LocalPosition().x;
}

void HeloController::OnUpdate() {
  const float dt = Time().DeltaTime();
  const float rotorTurn = kRotorDegreesPerSecond * dt;
  if (SceneObject* rotor = mainRotor.Get())
    rotor->SetLocalRotation(rotor->LocalRotation() * AngleAxis(rotorTurn, kUp));
  if (SceneObject* rotor = tailRotor.Get())
    rotor->SetLocalRotation(rotor->LocalRotation() * AngleAxis(rotorTurn, kForward));
  SceneObject* pivot = orbiter.Get();
  // The turn is scaled by frame time: at 30 degrees per second a frame of 0.02 seconds adds 0.6
  // degrees.
  if (orbitCenter && pivot)
    pivot->SetLocalRotation(pivot->LocalRotation() * AngleAxis(orbitSpeed * dt, kUp));
}

void HeloController::SetOrbitCenter(SceneObject& center) {
  orbitCenter = Ref<SceneObject>(&center);
  SceneObject* pivot = orbiter.Get();
  if (!pivot) return;
  // Only the position: the pivot keeps the bearing it has turned to so far.
  pivot->SetPosition(center.Position());
  SceneObject& self = Object();
  if (self.Parent() != pivot) self.SetParent(pivot, false);
  // The offset is local to the pivot, so turning the pivot alone moves the helicopter along a
  // circle of radius orbitDistance.
  self.SetLocalPosition(Vec3(-orbitDistance, orbitHeight, 0));
  self.SetLocalRotation(AngleAxis(orbitAngle, kForward));
}

// The tween and the returned wait share doorDelay, so awaiting the result resumes when the door
// has arrived. A missing door still costs the full wait.
Wait HeloController::OpenDoor(Door door) {
  SceneObject* target = door == Door::Right  ? rightDoor.Get()
                        : door == Door::Left ? leftDoor.Get()
                                             : nullptr;
  if (target) Tweens().MoveLocalX(*target, kDoorOpenX, doorDelay).SetEase(Ease::Linear);
  return Seconds(doorDelay);
}

Wait HeloController::CloseDoor(Door door) {
  SceneObject* target = nullptr;
  float closedX = 0;
  if (door == Door::Right) {
    target = rightDoor.Get();
    closedX = rightDoorClosedXPos;
  } else if (door == Door::Left) {
    target = leftDoor.Get();
    closedX = leftDoorClosedXPos;
  }
  if (target) Tweens().MoveLocalX(*target, closedX, doorDelay).SetEase(Ease::Linear);
  return Seconds(doorDelay);
}

// Both waits are dropped: the doors move together and the caller is not held up.
void HeloController::OpenDoors() {
  OpenDoor(Door::Left);
  OpenDoor(Door::Right);
}

void HeloController::CloseDoors() {
  CloseDoor(Door::Left);
  CloseDoor(Door::Right);
}

}  // namespace sky
