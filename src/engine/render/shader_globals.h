// Names of the global shader parameters the sky, horizon, shadow and fog shading reads. The
// scene's ambiance publishes them through Graphics::SetGlobalFloat / SetGlobalColor; colours are
// published linear, except the shadow colour, which is used as given.
#pragma once

#include <string_view>

namespace sky::globals {

inline constexpr std::string_view kShadowColor = "_shadowColor";
inline constexpr std::string_view kHorizonColor = "_horizonColor";
inline constexpr std::string_view kSkyColor = "_skyColor";
inline constexpr std::string_view kHorizonLength = "_horizonLength";
inline constexpr std::string_view kHorizonShift = "_horizonShift";
inline constexpr std::string_view kFogColor = "_fogColor";
inline constexpr std::string_view kLinearFogStart = "_linearFogStart";
inline constexpr std::string_view kLinearFogDepth = "_linearFogDepth";
inline constexpr std::string_view kLinearFogPow = "_linearFogPow";
inline constexpr std::string_view kVerticalFogStartHeight = "_verticalFogStartHeight";
inline constexpr std::string_view kVerticalFogDepth = "_verticalFogDepth";
inline constexpr std::string_view kVerticalFogBlend = "_verticalFogBlend";

}  // namespace sky::globals
