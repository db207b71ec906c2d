// The aim line's tuning on the helicopter: the ring around the active platform in which a shot
// may land, the drawn curve's sampling and height, the drag gain, the gate outline mask and the
// cannon and marker objects. A scene singleton, so the platforms read the ring's radii from it.
// Only the tuning values live here so far; the aiming itself comes later.
#pragma once

#include <cstdint>

#include "core/mono_singleton.h"
#include "platform/physics/layer_mask.h"

namespace sky {

class AimLine : public MonoSingleton<AimLine> {
 public:
  float aimHeight = 0;     // height of the editor's debug drawing only
  float innerRadius = 0;   // nearest an aim point may be to the aim centre
  float outerRadius = 0;   // farthest an aim point may be; also scales the barrel's pitch
  int32_t resolution = 0;  // curve samples; the line has resolution + 1 points
  float lineHeight = 0;    // arc height of the drawn line and of the shot
  float inputCoeff = 0;    // world units of aim movement per touch unit of drag
  LayerMask outlineColliderMask;
  Ref<SceneObject> startingPoint;
  Ref<SceneObject> cannonBase;
  Ref<SceneObject> cannon;
  Ref<SceneObject> landingPointIndicator;

  void Reflect(Fields& f) override;
};

}  // namespace sky
