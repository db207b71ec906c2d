#include "player/helo_controller.h"

#include "platform/data/fields.h"
#include "platform/scene/scene_object.h"

namespace sky {

SKY_REGISTER_COMPONENT(HeloController);

void HeloController::Reflect(Fields& f) {
  f("orbitAngle", orbitAngle);
  f("orbitDistance", orbitDistance);
  f("orbitHeight", orbitHeight);
  f("orbitSpeed", orbitSpeed);
  f("mainRotor", mainRotor);
  f("tailRotor", tailRotor);
  f("leftDoor", leftDoor);
  f("rightDoor", rightDoor);
}

void HeloController::OnCreate() {}

void HeloController::OnUpdate() {}

void HeloController::SetOrbitCenter(SceneObject& center) {
  orbitCenter = Ref<SceneObject>(&center);
}

Wait HeloController::OpenDoor(Door) {
  return Seconds(doorDelay);
}

Wait HeloController::CloseDoor(Door) {
  return Seconds(doorDelay);
}

void HeloController::OpenDoors() {}

void HeloController::CloseDoors() {}

}  // namespace sky
