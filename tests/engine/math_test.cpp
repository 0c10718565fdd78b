// The maths conventions game code relies on.
#include <gtest/gtest.h>

#include "platform/math.h"
#include "platform/random.h"

using namespace sf;

namespace {

// Compares component by component with an absolute tolerance, so callers that pass Euler angles in
// degrees need a wider eps than those passing unit vectors.
void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerDirectionsFollowTheConventions) {
  expectVec(fromEuler({0, 90, 0}) * kForward, {1, 0, 0});   // positive yaw: nose to the right
  expectVec(fromEuler({30, 0, 0}) * kForward, {0, -0.5f, 0.8660254f});  // positive pitch: nose down
  expectVec(fromEuler({0, 0, 30}) * kRight, {0.8660254f, 0.5f, 0});     // positive roll: right wing up
  // Roll, then pitch, then yaw.
  Quat q = fromEuler({20, 40, 60});
  // In a quaternion product the rightmost factor acts on the vector first, so the roll about
  // kForward stands last.
  Quat manual = angleAxis(40, kUp) * angleAxis(20, kRight) * angleAxis(60, kForward);
  EXPECT_LT(angle(q, manual), 1e-3f);
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {{{0, -90, 0}, {0, 270, 0}}, {{-10, 0, 0}, {350, 0, 0}}, {{0, 0, -45}, {0, 0, 315}},
               {{10, 370, 20}, {10, 10, 20}}, {{30, 200, 300}, {30, 200, 300}}};
  // Every pitch here stays within 90 degrees of level; beyond that, another triple describes the
  // same rotation and the read-back could differ. A yaw of 370 returns as 10, a pitch of -10 as
  // 350.
  for (const Case& c : cases) {
    Vec3 e = toEuler(fromEuler(c.in));
    expectVec(e, c.out, 1e-2f);
    // The tolerance above would accept -0.001 where 0 is wanted; this loop does not.
    for (float v : {e.x, e.y, e.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
  }
}

TEST(Math, LookRotationAndItsEdgeCases) {
  expectVec(lookRotation({1, 0, 0}) * kForward, {1, 0, 0});
  expectVec(lookRotation({1, 0, 0}) * kUp, {0, 1, 0});
  Quat zero = lookRotation({0, 0, 0});
  EXPECT_FALSE(std::isnan(zero.w));
  EXPECT_LT(angle(zero, identityQuat()), 1e-4f);
  // Forward is parallel to kUp here, so their cross product is zero and yields no right axis.
  Quat straightUp = lookRotation({0, 1, 0});
  EXPECT_FALSE(std::isnan(straightUp.x));
  expectVec(straightUp * kForward, {0, 1, 0});
}

TEST(Math, InterpolationsClampAndHitTheirEnds) {
  Quat a = fromEuler({0, 10, 0}), b = fromEuler({0, 100, 0});
  EXPECT_LT(angle(slerp(a, b, 0), a), 1e-3f);
  EXPECT_LT(angle(slerp(a, b, 1), b), 1e-3f);
  // Without clamping, t = 7 would give a yaw of 10 + 7 * 90 = 640, which is 280 rather than 100.
  EXPECT_LT(angle(slerp(a, b, 7), b), 1e-3f);
  EXPECT_NEAR(toEuler(slerp(a, b, 0.5f)).y, 55, 1e-2);
  EXPECT_LT(angle(nlerp(a, b, -3), a), 1e-3f);
  expectVec(lerp(Vec3(0), Vec3(10), 2.0f), Vec3(10));
  EXPECT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_NEAR(angle(Vec3(1, 0, 0), Vec3(0, 0, -5)), 90, 1e-4);
  // The plain difference is 10 - 350 = -340; the short way round is -340 + 360 = 20.
  EXPECT_NEAR(deltaAngle(350, 10), 20, 1e-4);
}

TEST(Math, RandomRangesAndRepeatability) {
  Random r(42), same(42);
  bool sawLo = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.range(0, 3);
    EXPECT_EQ(v, same.range(0, 3));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3) << "the top is exclusive for integers";
    sawLo |= v == 0;
    float f = r.range(-2.0f, 2.0f);
    // Each draw from r is repeated on same, so both generators are at the same point when the next
    // pass compares them.
    same.range(-2.0f, 2.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 2.0f);
    Vec3 p = r.insideUnitSphere();
    same.insideUnitSphere();
    EXPECT_LE(glm::length(p), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(sawLo);
  EXPECT_EQ(r.range(5, 5), 5);
}

}  // namespace
