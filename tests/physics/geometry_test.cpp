// The exact primitive ray and sphere tests behind the queries, and the pair diff behind events.
#include <gtest/gtest.h>

#include "backends/bullet/geometry.h"

using namespace sf;

namespace {

// One row of a ray table. The expected t and normal matter only for a hit, so rows that miss leave
// them at 0 and empty.
struct RayCase {
  const char* what;
  Vec3 origin, dir;
  // The limit is inclusive: with the box face 4 away, a maxT of 4 hits and 3.99 misses.
  float maxT;
  bool hit;
  float t;
  Vec3 normal;
};

// A unit-half box, a sphere of radius 1 and a y capsule (radius 0.5, segment +-1) centred at the origin.
TEST(Geometry, RaysAgainstPrimitives) {
  const RayCase boxCases[] = {
      {"front face", {0, 0, -5}, {0, 0, 1}, 10, true, 4, {0, 0, -1}},
      {"end exactly on the face", {0, 0, -5}, {0, 0, 1}, 4, true, 4, {0, 0, -1}},
      {"short of the face", {0, 0, -5}, {0, 0, 1}, 3.99f, false, 0, {}},
      {"pointing away", {0, 0, -5}, {0, 0, -1}, 10, false, 0, {}},
      {"from inside", {0.2f, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"passing beside", {2, 0, -5}, {0, 0, 1}, 10, false, 0, {}},
      {"diagonal onto the top", {0, 3, 0}, {0, -1, 0}, 10, true, 2, {0, 1, 0}},
  };
  for (const auto& c : boxCases) {
    float t = -1;
    Vec3 n;
    bool hit = geom::rayBox(c.origin, glm::normalize(c.dir), Vec3(1), c.maxT, t, n);
    EXPECT_EQ(hit, c.hit) << "box: " << c.what;
    // Distances are compared only when both sides agree on a hit, so a wrong hit result fails
    // once, without follow-on failures from a meaningless t.
    if (hit && c.hit) {
      EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
      EXPECT_NEAR(glm::distance(n, c.normal), 0, 1e-5f) << c.what;
    }
  }
  const RayCase sphereCases[] = {
      {"centre on", {-5, 0, 0}, {1, 0, 0}, 10, true, 4, {-1, 0, 0}},
      {"from inside", {0.5f, 0, 0}, {1, 0, 0}, 10, false, 0, {}},
      {"miss", {-5, 1.5f, 0}, {1, 0, 0}, 10, false, 0, {}},
  };
  for (const auto& c : sphereCases) {
    float t = -1;
    Vec3 n;
    bool hit = geom::raySphere(c.origin, c.dir, 1, c.maxT, t, n);
    EXPECT_EQ(hit, c.hit) << "sphere: " << c.what;
    if (hit && c.hit) {
      EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
    }
  }
  // Expected distances stop at the surface: from x = -5 to the side at -0.5 is 4.5, and from y = 5
  // to the cap top at 1 + 0.5 is 3.5. A start at y = 1.2 is past the segment's end but still
  // inside the cap, so it counts as inside and misses.
  const RayCase capsuleCases[] = {
      {"side", {-5, 0.5f, 0}, {1, 0, 0}, 10, true, 4.5f, {-1, 0, 0}},
      {"top cap", {0, 5, 0}, {0, -1, 0}, 10, true, 3.5f, {0, 1, 0}},
      {"from inside the cap", {0, 1.2f, 0}, {0, 1, 0}, 10, false, 0, {}},
      {"above the top, sideways", {-5, 1.6f, 0}, {1, 0, 0}, 10, false, 0, {}},
  };
  for (const auto& c : capsuleCases) {
    float t = -1;
    Vec3 n;
    bool hit = geom::rayCapsule(c.origin, c.dir, 0.5f, 1, 1, c.maxT, t, n);
    EXPECT_EQ(hit, c.hit) << "capsule: " << c.what;
    if (hit && c.hit) {
      EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
      EXPECT_NEAR(glm::distance(n, c.normal), 0, 1e-5f) << c.what;
    }
  }
}

TEST(Geometry, SphereOverlaps) {
  // The nearest box point is (1, 0, 0), 1.4 from the centre and within the 1.5 radius.
  EXPECT_TRUE(geom::sphereOverlapsBox({2.4f, 0, 0}, 1.5f, Vec3(1)));
  EXPECT_FALSE(geom::sphereOverlapsBox({2, 2, 0}, 1.4f, Vec3(1)));  // corner is sqrt(2) away
  EXPECT_TRUE(geom::sphereOverlapsBox({2, 2, 0}, 1.42f, Vec3(1)));
  // Touching counts as overlap: the distance 3 equals the radii 1 + 2.
  EXPECT_TRUE(geom::sphereOverlapsSphere({3, 0, 0}, 1, 2));
  EXPECT_FALSE(geom::sphereOverlapsSphere({3.01f, 0, 0}, 1, 2));
  // The segment ends at y = 1, so the centre is 1.4 away against radii summing to 1.5; at 2.6 it
  // is 1.6 away.
  EXPECT_TRUE(geom::sphereOverlapsCapsule({0, 2.4f, 0}, 1, 0.5f, 1, 1));  // above the top cap
  EXPECT_FALSE(geom::sphereOverlapsCapsule({0, 2.6f, 0}, 1, 0.5f, 1, 1));
}

TEST(Geometry, PairDiffInKeyOrder) {
  using pairs::Change;
  using pairs::Key;
  EXPECT_EQ(pairs::key(5, 1), pairs::key(1, 5));
  // The smaller id decides the order first, so 9 against 3 does not matter here.
  EXPECT_LT(pairs::key(1, 9), pairs::key(2, 3));
  // Both lists are in ascending key order. Together they hold five distinct keys, giving one diff
  // entry each.
  std::vector<Key> prev{pairs::key(1, 2), pairs::key(1, 5), pairs::key(3, 4)};
  std::vector<Key> cur{pairs::key(1, 2), pairs::key(2, 3), pairs::key(3, 4), pairs::key(7, 8)};
  std::vector<pairs::Diff> d;
  pairs::diff(prev, cur, d);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].change, Change::Stay);
  EXPECT_EQ(d[1].change, Change::End);    // (1, 5)
  // An index into prev, where (1, 5) sits at 1; current below indexes cur in the same way.
  EXPECT_EQ(d[1].previous, 1);
  EXPECT_EQ(d[2].change, Change::Begin);  // (2, 3)
  EXPECT_EQ(d[2].current, 1);
  EXPECT_EQ(d[3].change, Change::Stay);
  EXPECT_EQ(d[4].change, Change::Begin);
  // The vector still holds five entries here, so a size of 4 shows that diff replaces old results
  // instead of appending.
  pairs::diff(cur, {}, d);
  EXPECT_EQ(d.size(), 4u);
  for (const auto& x : d) EXPECT_EQ(x.change, Change::End);
}

}  // namespace
