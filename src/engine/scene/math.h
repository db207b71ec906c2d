// Maths types shared by engine and game: y-up, left-handed, forward +z, angles in degrees.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Colour as four linear or sRGB floats; the owner of a value says which.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

// Vectors this short have no meaningful direction; they normalise to zero instead of NaN.
inline constexpr float kNormalizeEpsilon = 0.00001f;
Vec3 Normalized(Vec3 v);
Vec2 Normalized(Vec2 v);
// No component is infinite or NaN.
inline bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rotation applying z, then x, then y (roll, pitch, yaw), each in degrees.
Quat QuatFromEuler(Vec3 degrees);
Vec3 EulerFromQuat(Quat q);

// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as it can
// be. A zero forward gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);

Quat AngleAxis(float degrees, Vec3 axis);

// Turns `a`'s direction toward `b`'s by the share `t` of the angle between them (clamped to
// [0, 1]) while its length goes linearly from |a| to |b|. Opposite vectors turn about an axis
// perpendicular to `a`; a vector too short to have a direction makes it a straight blend.
Vec3 Slerp(Vec3 a, Vec3 b, float t);

}  // namespace sky
