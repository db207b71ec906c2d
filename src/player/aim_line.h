// Turns the player's drag into an aim point in the ring around the active platform: it turns the
// cannon towards it, draws the shot curve with a landing marker at its end, lights the outline of
// every gate the curve passes through, and on release raises AimEvent with the start point, the
// aim point and the arc height. A scene singleton on the helicopter, so the platforms and the
// standing allies read the ring's radii from it as the aim ring.
#pragma once

#include <cstdint>
#include <vector>

#include "core/mono_singleton.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/event.h"
#include "engine/scene/math.h"
#include "level/aim_ring.h"

namespace sky {

class Collider;
class DeployableAllyController;
class GateController;
class LineRenderer;

class AimLine : public MonoSingleton<AimLine, AimRing> {
 public:
  // Tuning.
  float aimHeight = 0;  // height of the editor's debug drawing only
  // innerRadius and outerRadius: the ring's, listed with the tuning.
  int32_t resolution = 0;  // curve samples; the line has resolution + 1 points
  float lineHeight = 0;    // arc height of the drawn line and of the shot
  float inputCoeff = 0;    // world units of aim movement per touch unit of drag
  LayerMask outlineColliderMask;
  Ref<SceneObject> startingPoint;
  Ref<SceneObject> cannonBase;
  Ref<SceneObject> cannon;
  Ref<SceneObject> landingPointIndicator;

  // Run time.
  bool isActive = false;
  Ref<SceneObject> aimCenter;  // the active platform
  Ref<LineRenderer> lr;
  Vec3 localAimPosition{0};  // x to the left of the aim direction, z beyond the centre; never reset
  Vec3 worldAimPosition{0};
  Vec3 initialTouchPos{0};  // last frame's touch position during a drag, in touch units
  // The gates the shot's group will pass, in the order it meets them: found at each redraw and
  // again at the release, before AimEvent, so the event's handlers read the shot's own.
  std::vector<Ref<GateController>> litGates;
  // (startPos, endPos, height), raised on release while aiming is allowed.
  Event<Vec3, Vec3, float> AimEvent{"AimLine.AimEvent"};

  void Reflect(Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;

  void Enable(SceneObject& center);
  void Disable();

  // The group the cannon loads (the player controller's template), whose flight the gates are
  // found along; null without one.
  const DeployableAllyController* ShotGroup() const;

  // The shot curve at t: the straight line from start to end (t clamped to [0, 1]) raised by
  // 2 h t - 2 h t^2 (t unclamped), so the arc peaks at half of `height` above the line.
  static Vec3 Parabola(Vec3 start, Vec3 end, float height, float t);

 private:
  // The pointer in touch units, y counted upwards.
  Vec3 TouchPosition() const;
  // The shot's first point: the starting point, or this object without one.
  Vec3 StartPosition() const;
  void ShowLine(bool shown);
  // The aim point in the world from the offset around the aim centre, as seen from here.
  void UpdateAimPoint();
  void TurnCannon();
  void DrawLine();
  // Fills litGates for a shot from `start` to `end`: along the flight of the group the cannon
  // loads, with its trigger sphere.
  void FindGates(Vec3 start, Vec3 end);
  // Without a group to follow: the gates the line's own samples cross.
  void FindGatesAlongLine(Vec3 start, Vec3 end);
  bool IsLit(const GateController& gate) const;

  std::vector<Vec3> points_;         // the line's points, reused every frame
  std::vector<Collider*> overlaps_;  // query scratch, reused every frame
  std::vector<RaycastHit> hits_;
};

}  // namespace sky
