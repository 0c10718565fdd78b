// Exact primitive tests for the queries, and the pair diff behind contact events.
#include "backends/bullet/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sf::geom {

namespace {

float sq(float x) { return x * x; }

// Closest point parameter on the capsule's segment to p.
Vec3 closestOnSegment(Vec3 p, float halfLen, int axis) {
  // The segment lies on one axis through the origin, so the other two coordinates stay 0 and
  // clamping the axial one gives the nearest point.
  Vec3 q(0);
  q[axis] = std::clamp(p[axis], -halfLen, halfLen);
  return q;
}

}  // namespace

// The comparisons are strict: a point exactly on a face is outside, so a ray that starts there and
// heads inward hits at distance 0.
bool insideBox(Vec3 p, Vec3 half) {
  return std::fabs(p.x) < half.x && std::fabs(p.y) < half.y && std::fabs(p.z) < half.z;
}

bool insideSphere(Vec3 p, float r) { return glm::dot(p, p) < r * r; }

bool insideCapsule(Vec3 p, float r, float halfLen, int axis) {
  Vec3 d = p - closestOnSegment(p, halfLen, axis);
  return glm::dot(d, d) < r * r;
}

// Cuts the ray with the three pairs of parallel faces; the latest entry is the hit if it comes
// before the earliest exit. From (-5,0,0) along +x with half size 1, x gives 4 and 6, so t is 4
// and n is (-1,0,0).
bool rayBox(Vec3 p, Vec3 d, Vec3 half, float maxT, float& t, Vec3& n) {
  if (insideBox(p, half)) return false;
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  int hitAxis = -1;
  float hitSign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces either misses outright or is not limited by them; dividing by
    // such a component would blow up.
    if (std::fabs(d[i]) < 1e-12f) {
      if (p[i] < -half[i] || p[i] > half[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-half[i] - p[i]) * inv;
    float t2 = (half[i] - p[i]) * inv;
    float sign = -1;  // entering through the -half face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      hitAxis = i;
      hitSign = sign;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (hitAxis < 0 || tmin < 0 || tmin > maxT) return false;
  t = tmin;
  n = Vec3(0);
  n[hitAxis] = hitSign;
  return true;
}

// Solves t*t + 2bt + c = 0, which relies on d having length 1. From (0,0,-5) along +z with r 1: b
// is -5, c 24, disc 1, so t is 4.
bool raySphere(Vec3 p, Vec3 d, float r, float maxT, float& t, Vec3& n) {
  float c = glm::dot(p, p) - r * r;
  if (c < 0) return false;  // inside
  float b = glm::dot(p, d);
  if (b > 0) return false;  // outside and pointing away
  float disc = b * b - c;
  if (disc < 0) return false;
  float tt = -b - std::sqrt(disc);
  // Rounding can push a start on the surface slightly below zero.
  if (tt < 0) tt = 0;
  if (tt > maxT) return false;
  t = tt;
  Vec3 q = p + d * tt;
  float len = glm::length(q);
  n = len > 0 ? q / len : Vec3(0, 1, 0);
  return true;
}

bool rayCapsule(Vec3 p, Vec3 d, float r, float halfLen, int axis, float maxT, float& t, Vec3& n) {
  if (insideCapsule(p, r, halfLen, axis)) return false;
  bool any = false;
  float best = maxT;
  Vec3 bestN(0);
  // The side: an infinite cylinder, kept where the axial coordinate lies on the segment.
  Vec3 pp = p, dp = d;
  pp[axis] = 0;
  dp[axis] = 0;
  // Without its axial part the direction is shorter than 1, so the quadratic keeps the factor a;
  // the resulting t still measures distance along the full ray.
  float a = glm::dot(dp, dp);
  if (a > 1e-12f) {
    float b = glm::dot(pp, dp);
    float c = glm::dot(pp, pp) - r * r;
    float disc = b * b - a * c;
    if (disc >= 0) {
      float tt = (-b - std::sqrt(disc)) / a;
      if (tt >= 0 && tt <= best) {
        float ax = p[axis] + d[axis] * tt;
        if (ax >= -halfLen && ax <= halfLen) {
          any = true;
          best = tt;
          Vec3 q = pp + dp * tt;
          float len = glm::length(q);
          bestN = len > 0 ? q / len : Vec3(0);
        }
      }
    }
  }
  // The caps.
  for (float s : {-1.0f, 1.0f}) {
    Vec3 c(0);
    c[axis] = s * halfLen;
    float tt;
    Vec3 nn;
    // Passing best as the limit means a cap can replace the side hit only when it is nearer.
    if (raySphere(p - c, d, r, best, tt, nn) && (!any || tt < best)) {
      any = true;
      best = tt;
      bestN = nn;
    }
  }
  if (!any) return false;
  t = best;
  n = bestN;
  return true;
}

bool sphereOverlapsBox(Vec3 c, float r, Vec3 half) {
  Vec3 q = glm::clamp(c, -half, half);
  Vec3 d = c - q;
  return glm::dot(d, d) <= r * r;
}

bool sphereOverlapsSphere(Vec3 c, float r, float radius) { return glm::dot(c, c) <= sq(r + radius); }

bool sphereOverlapsCapsule(Vec3 c, float r, float radius, float halfLen, int axis) {
  Vec3 d = c - closestOnSegment(c, halfLen, axis);
  return glm::dot(d, d) <= sq(r + radius);
}

}  // namespace sf::geom

namespace sf::pairs {

// Walks both lists like a merge, which is why both must be sorted. Previous {3, 5} and current {5,
// 8} give End for 3, Stay for 5 and Begin for 8.
void diff(const std::vector<Key>& previous, const std::vector<Key>& current, std::vector<Diff>& out) {
  out.clear();
  size_t i = 0, j = 0;
  while (i < previous.size() || j < current.size()) {
    if (j >= current.size() || (i < previous.size() && previous[i] < current[j])) {
      out.push_back({Change::End, int32_t(i), -1});
      ++i;
    } else if (i >= previous.size() || current[j] < previous[i]) {
      out.push_back({Change::Begin, -1, int32_t(j)});
      ++j;
    } else {
      out.push_back({Change::Stay, int32_t(i), int32_t(j)});
      ++i;
      ++j;
    }
  }
}

}  // namespace sf::pairs
