// Maths by the engine's conventions (see platform/math.h).
#include "platform/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sf {

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

float deltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

Vec3 normalize(Vec3 v) {
  float len = glm::length(v);
  return len > 1e-6f ? v / len : Vec3(0);
}

float angle(Vec3 a, Vec3 b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return 0;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * kRadToDeg;
}

Quat angleAxis(float degrees, Vec3 axis) {
  Vec3 n = normalize(axis);
  if (n == Vec3(0)) return identityQuat();
  return glm::angleAxis(degrees * kDegToRad, n);
}

// The standard right-handed rotation formulas read directly as our left-handed ones: about +Y a
// positive angle takes +Z toward +X (nose right), about +X it takes +Z toward -Y (nose down), about
// +Z it takes +X toward +Y (right wing up).
Quat fromEuler(Vec3 d) {
  return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 toEuler(Quat q) {
  // R = Ry * Rx * Rz; with m[col][row] in GLM: R(row, col) = m[col][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int r, int c) { return m[c][r]; };
  float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {  // looking straight up or down: fold roll into yaw
    y = std::atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = normalize(forward);
  if (f == Vec3(0)) return identityQuat();
  Vec3 u = normalize(up);
  if (u == Vec3(0) || std::fabs(glm::dot(f, u)) > 0.9999f) {
    // Forward along up: keep a stable roll by picking another reference axis.
    u = std::fabs(f.y) < 0.9999f ? kUp : Vec3(0, 0, f.y > 0 ? -1.0f : 1.0f);
  }
  // Left-handed basis: right = up x forward.
  Vec3 r = normalize(glm::cross(u, f));
  Vec3 u2 = glm::cross(f, r);
  glm::mat3 m(r, u2, f);  // columns
  return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  Quat r = a * (1 - t) + b * t;
  return glm::normalize(r);
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

float angle(Quat a, Quat b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  float a = angle(from, to);
  if (a <= 1e-4f) return to;
  return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
  Vec3 f = normalize(from), t = normalize(to);
  if (f == Vec3(0) || t == Vec3(0)) return identityQuat();
  float d = glm::dot(f, t);
  if (d > 0.99999f) return identityQuat();
  if (d < -0.99999f) {
    Vec3 axis = glm::cross(kRight, f);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(kUp, f);
    return glm::angleAxis(glm::pi<float>(), normalize(axis));
  }
  Vec3 c = glm::cross(f, t);
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

}  // namespace sf
