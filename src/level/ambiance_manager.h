// The scene's sky, horizon, shadow and fog look: twelve tuning values, each published as a
// global shader parameter that the renderer's sky, mesh and fog shading reads
// (engine/render/shader_globals.h). Published on creation and after an edit of its fields;
// nothing runs per frame.
#pragma once

#include "core/mono_singleton.h"
#include "engine/scene/math.h"

namespace sky {

class AmbianceManager : public MonoSingleton<AmbianceManager> {
 public:
  // Colours are written gamma-encoded (sRGB), as artists pick them.
  Color shadowColor{0, 0, 0, 0};
  Color horizonColor{0, 0, 0, 0};
  Color skyColor{0, 0, 0, 0};
  float horizonLength = 0;
  float horizonShift = 0;
  Color fogColor{0, 0, 0, 0};
  float linearFogStart = 100;
  float linearFogDepth = 100;
  float linearFogBlend = 1;
  float verticalFogStart = -1;
  float verticalFogDepth = 10;
  float verticalFogBlend = 1;

  void Reflect(Fields& f) override;
  void OnCreate() override;
  // An edit of the fields shows at once.
  void OnValidate() override { ApplyParams(); }

  // Publishes all twelve parameters: colours but the shadow's converted to linear, the horizon
  // shift negated, everything else as it is.
  void ApplyParams();
};

}  // namespace sky
