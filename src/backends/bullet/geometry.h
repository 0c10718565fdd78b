// Exact ray and sphere tests against boxes, spheres and capsules in their own frame (centred on the
// origin, unscaled), and the begin/stay/end diff of sorted collider pairs. No Bullet here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace sf::geom {

// Rays are origin p, unit direction d, length maxT. A hit gives the entry distance t and the outward
// normal n. A ray whose origin is inside the shape misses it.
bool rayBox(Vec3 p, Vec3 d, Vec3 half, float maxT, float& t, Vec3& n);
bool raySphere(Vec3 p, Vec3 d, float r, float maxT, float& t, Vec3& n);
/// Capsule along `axis` (0 x, 1 y, 2 z): the segment from -halfLen to +halfLen, swept by radius r.
bool rayCapsule(Vec3 p, Vec3 d, float r, float halfLen, int axis, float maxT, float& t, Vec3& n);

bool insideBox(Vec3 p, Vec3 half);
bool insideSphere(Vec3 p, float r);
bool insideCapsule(Vec3 p, float r, float halfLen, int axis);

/// Whether a sphere (centre c, radius r) touches or overlaps the shape.
bool sphereOverlapsBox(Vec3 c, float r, Vec3 half);
bool sphereOverlapsSphere(Vec3 c, float r, float radius);
bool sphereOverlapsCapsule(Vec3 c, float r, float radius, float halfLen, int axis);

}  // namespace sf::geom

namespace sf::pairs {

/// A touching collider pair: the two colliders' registration numbers, the smaller in the high half.
using Key = uint64_t;
inline Key key(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

enum class Change : uint8_t { Begin, Stay, End };

struct Diff {
  Change change;
  int32_t previous;  // index in the previous list, -1 for Begin
  int32_t current;   // index in the current list, -1 for End
};

/// Compares two sorted, duplicate-free pair lists; the result is in key order.
void diff(const std::vector<Key>& previous, const std::vector<Key>& current, std::vector<Diff>& out);

}  // namespace sf::pairs
