// The helicopter the player rides: it circles the active platform at a fixed distance and
// height on a pivot of its own, spins its two rotors, and slides its two side doors open and
// shut, each move returning a wait that lasts as long as the move.
#pragma once

#include "engine/data/enum_names.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace sky {

class HeloController : public Component {
 public:
  SKY_OPEN_MEMBER_ENUM(Door, Left, Right);

  // Tuning.
  float orbitAngle = 0;     // roll about the forward axis while circling, degrees
  float orbitDistance = 0;  // radius of the circle
  float orbitHeight = 0;    // height above the circle's centre
  float orbitSpeed = 0;     // degrees per second
  Ref<SceneObject> mainRotor;
  Ref<SceneObject> tailRotor;
  Ref<SceneObject> leftDoor;
  Ref<SceneObject> rightDoor;
  const float doorDelay = 1.0f;  // every door move and its wait

  // Run time.
  Ref<SceneObject> orbitCenter;  // none until the first SetOrbitCenter
  Ref<SceneObject> orbiter;      // the pivot made on creation; the helicopter's parent
  float rightDoorClosedXPos = 0;
  float leftDoorClosedXPos = 0;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnUpdate() override;

  void SetOrbitCenter(SceneObject& center);
  Wait OpenDoor(Door door);
  Wait CloseDoor(Door door);
  void OpenDoors();
  void CloseDoors();
};

}  // namespace sky
