#include "hud/final_cam_framing.h"

#include <cmath>

#include "engine/data/fields.h"
#include "engine/scene/clock.h"
#include "engine/scene/scene_object.h"
#include "level/platform_controller.h"
#include "player/player_controller.h"

namespace sky {

SKY_REGISTER_COMPONENT(FinalCamFraming);

void FinalCamFraming::Reflect(Fields& f) {
  f("distance", distance, Range(1, 1000));
  f("height", height, Range(-1000, 1000));
  f("lookHeight", lookHeight, Range(-1000, 1000));
  f("ease", ease, Range(0, 100));
  f("framing", framing);
}

void FinalCamFraming::OnLateUpdate() {
  const PlayerController* player = PlayerController::instance.Get();
  const PlatformController* platform = player ? player->GetActivePlatform() : nullptr;
  const SceneObject* unit = platform ? platform->currrntPlayerBoss.Get() : nullptr;
  const SceneObject* chibi = platform ? platform->chibiBoss.Get() : nullptr;
  // Once either unit is gone the view stays where the fight ended, for the win.
  framing = platform && platform->isBossPhase && unit && chibi && unit->ActiveInHierarchy() &&
            chibi->ActiveInHierarchy();
  if (!framing) return;

  const Vec3 a = unit->Position(), b = chibi->Position();
  const Vec3 middle = (a + b) * 0.5f;
  const Vec3 here = Object().Position();
  Vec3 across = b - a;
  across.y = 0;
  Vec3 side;
  if (glm::dot(across, across) < 1e-4f) {
    // One on top of the other: any side does; the one the camera is on.
    side = here - middle;
    side.y = 0;
  } else {
    side = glm::cross(kUp, across);
    // The side the camera is on, so it swings a quarter turn at most.
    if (glm::dot(side, here - middle) < 0) side = -side;
  }
  if (glm::dot(side, side) < 1e-8f) side = kForward;
  side = glm::normalize(side);

  const Vec3 target = middle + side * distance + kUp * height;
  const float t = ease <= 0 ? 1.0f : 1.0f - std::exp(-ease * Time().DeltaTime());
  const Vec3 position = here + (target - here) * t;
  const Vec3 look = middle + kUp * lookHeight - position;
  Object().SetPositionAndRotation(
      position, glm::dot(look, look) > 1e-8f ? LookRotation(look) : Object().Rotation());
}

}  // namespace sky
