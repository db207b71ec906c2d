#include "level/ambiance_manager.h"

#include "engine/data/fields.h"
#include "engine/render/color_space.h"
#include "engine/render/graphics.h"
#include "engine/render/shader_globals.h"

namespace sky {

SKY_REGISTER_COMPONENT(AmbianceManager);

namespace {
// Fog distances and heights are world units; anything beyond the world's reach is a typo.
constexpr Limits kFogPlace = kWorldPosition;
constexpr Limits kFogDepth = Positive().Max(kWorldExtent);
}  // namespace

void AmbianceManager::Reflect(Fields& f) {
  f("shadowColor", shadowColor, kUnitInterval);
  f("horizonColor", horizonColor, kUnitInterval);
  f("skyColor", skyColor, kUnitInterval);
  f("horizonLength", horizonLength, Range(0.01, 1));
  f("horizonShift", horizonShift, Range(-1, 1));
  f("fogColor", fogColor, kUnitInterval);
  f("linearFogStart", linearFogStart, kFogPlace);
  f("linearFogDepth", linearFogDepth, kFogDepth);
  f("linearFogBlend", linearFogBlend, Range(0.1, 15));
  f("verticalFogStart", verticalFogStart, kFogPlace);
  f("verticalFogDepth", verticalFogDepth, kFogDepth);
  f("verticalFogBlend", verticalFogBlend, Range(0.1, 15));
}

void AmbianceManager::OnCreate() {
  // Because a duplicate publishes too, its values replace those of the instance created before it.
  MonoSingleton::OnCreate();
  // Also on a duplicate, like every singleton's own creation steps.
  ApplyParams();
}

void AmbianceManager::ApplyParams() {
  // The type needs its namespace here, since inside the class the plain name finds the accessor
  // function.
  sky::Graphics& g = Graphics();
  g.SetGlobalColor(globals::kShadowColor, shadowColor);
  // The conversion darkens mid tones: a colour channel of 0.5 is published as about 0.21.
  g.SetGlobalColor(globals::kHorizonColor, LinearFromSrgb(horizonColor));
  g.SetGlobalColor(globals::kSkyColor, LinearFromSrgb(skyColor));
  g.SetGlobalFloat(globals::kHorizonLength, horizonLength);
  // A field value of 0.25 is published as -0.25, so code reading the global sees the opposite
  // sign.
  g.SetGlobalFloat(globals::kHorizonShift, -horizonShift);
  g.SetGlobalColor(globals::kFogColor, LinearFromSrgb(fogColor));
  g.SetGlobalFloat(globals::kLinearFogStart, linearFogStart);
  g.SetGlobalFloat(globals::kLinearFogDepth, linearFogDepth);
  g.SetGlobalFloat(globals::kLinearFogPow, linearFogBlend);
  g.SetGlobalFloat(globals::kVerticalFogStartHeight, verticalFogStart);
  g.SetGlobalFloat(globals::kVerticalFogDepth, verticalFogDepth);
  g.SetGlobalFloat(globals::kVerticalFogBlend, verticalFogBlend);
}

}  // namespace sky
