// Vectors, rotations and colours for game code, on GLM, by the engine's conventions:
// left-handed, +Y up, +Z forward, +X right; Euler angles in degrees applied roll (Z), pitch (X), yaw (Y).
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace sf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm::quat(w, x, y, z)
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
};

/// Screen rectangle: x, y is the left/bottom (or, in the GUI pass, left/top) corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  /// Left and bottom edges inside, right and top edges outside.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
/// a + (b - a) * t with t clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
inline Color lerp(Color a, Color b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
/// Moves current toward target by at most maxDelta.
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
/// Shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float from, float to);
/// Interpolates angles in degrees along the shortest way, t clamped.
float lerpAngle(float a, float b, float t);

inline float dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
inline Vec3 cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
inline float length(Vec3 v) { return glm::length(v); }
inline float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
/// Unit vector, or zero for a (near) zero vector.
Vec3 normalize(Vec3 v);
/// Unsigned angle between two directions in degrees (0 for a zero vector).
float angle(Vec3 a, Vec3 b);

/// Rotation of `degrees` about `axis` (positive turns +Z toward +X about +Y, i.e. clockwise seen from above).
Quat angleAxis(float degrees, Vec3 axis);
/// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied roll, then pitch, then yaw.
Quat fromEuler(Vec3 degrees);
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 toEuler(Quat q);
/// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
/// A zero forward gives the identity; forward parallel to up picks a stable up.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);
/// Normalised linear interpolation of rotations, t clamped to [0, 1], along the shortest arc.
Quat nlerp(Quat a, Quat b, float t);
/// Spherical interpolation of rotations, t clamped to [0, 1], along the shortest arc.
Quat slerp(Quat a, Quat b, float t);
/// Unsigned angle between two rotations in degrees.
float angle(Quat a, Quat b);
/// Rotates `from` toward `to` by at most maxDegrees.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);
/// Rotation that turns direction `from` onto direction `to`.
Quat fromToRotation(Vec3 from, Vec3 to);
inline Vec3 rotate(Quat q, Vec3 v) { return q * v; }
inline Quat inverse(Quat q) { return glm::inverse(q); }

}  // namespace sf
