#include "engine/scene/math.h"

#include <cmath>

namespace sky {

Vec3 Normalized(Vec3 v) {
  const float len = glm::length(v);
  return len > kNormalizeEpsilon ? v / len : Vec3(0);
}

Vec2 Normalized(Vec2 v) {
  const float len = glm::length(v);
  return len > kNormalizeEpsilon ? v / len : Vec2(0);
}

Quat AngleAxis(float degrees, Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
  t = std::isnan(t) ? 0 : glm::clamp(t, 0.0f, 1.0f);
  const float la = glm::length(a);
  const float lb = glm::length(b);
  if (la <= kNormalizeEpsilon || lb <= kNormalizeEpsilon) return glm::mix(a, b, t);
  const Vec3 ua = a / la;
  const Vec3 ub = b / lb;
  const float angle = std::acos(glm::clamp(glm::dot(ua, ub), -1.0f, 1.0f));
  const float length = glm::mix(la, lb, t);
  if (angle < 1e-6f) return ua * length;
  Vec3 axis = glm::cross(ua, ub);
  if (glm::length(axis) < 1e-6f) {
    // Opposite: every perpendicular axis is as short a way round; take one that always exists.
    axis = glm::cross(ua, kUp);
    if (glm::length(axis) < 1e-3f) axis = glm::cross(ua, kRight);
  }
  return glm::angleAxis(angle * t, glm::normalize(axis)) * ua * length;
}

Quat QuatFromEuler(Vec3 degrees) {
  return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) * AngleAxis(degrees.z, kForward);
}

Vec3 EulerFromQuat(Quat q) {
  // Inverse of QuatFromEuler (y * x * z): read pitch from the rotated forward and up vectors.
  const Mat4 m = glm::mat4_cast(glm::normalize(q));
  const float sinPitch = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  if (std::abs(sinPitch) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(glm::degrees(pitch)), wrap(glm::degrees(yaw)), wrap(glm::degrees(roll))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = Normalized(forward);
  if (f == Vec3(0)) return Quat(1, 0, 0, 0);
  Vec3 right = Normalized(glm::cross(up, f));
  if (right == Vec3(0)) {
    // Looking straight along `up`: any right vector perpendicular to forward will do.
    right = Normalized(glm::cross(std::abs(f.z) < 0.9f ? kForward : kRight, f));
  }
  const Vec3 u = glm::cross(f, right);
  glm::mat3 basis(right, u, f);  // columns: where +x, +y and +z go
  return glm::normalize(glm::quat_cast(basis));
}

}  // namespace sky
