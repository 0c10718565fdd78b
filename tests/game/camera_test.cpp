// The chase camera's follow point, look-ahead and gap closing.
#include "game/player/CameraSmoothFollow.h"
#include "game/register.h"
#include "support/fixture.h"

using namespace sf;

namespace {

class ChaseCamera : public test::EngineFixture {
 protected:
  CameraSmoothFollow& boot(Vec3 offset, Vec3 camPos, Vec3 targetEuler = {}) {
    data_.write("scenes/A.json", R"({"objects": [{"name": "Player"}, {"name": "Main Camera",
      "components": [{"type": "CameraSmoothFollow", "fields": {"Target": "@Player"}}]}]})");
    registerGameTypes(start().types());
    engine_->loadFirstScene("A");
    auto* cam = findObject("Main Camera")->getComponent<CameraSmoothFollow>();
    cam->Offset = offset;
    cam->object().setPosition(camPos);
    findObject("Player")->setPosition({0, 50, 0});
    findObject("Player")->setEulerAngles(targetEuler);
    return *cam;
  }
  static float gap(Vec3 a, Vec3 b) { return glm::length(a - b); }
};

TEST_F(ChaseCamera, FollowsBehindAndAboveAndLooksAhead) {
  auto& cam = boot({10, 0.5f, 10}, {0, 55, -10 - 40});  // 40 units short: d * h = 0.8
  frames(1, 0.02);  // one physics step
  Vec3 q{0, 55, -10};
  Vec3 after = cam.object().position();
  EXPECT_NEAR(gap(after, q), 40 * 0.2f, 1e-3) << "closes d * h of the gap";
  frames(1, 0.02);
  // It looked from where it was toward the point 10 ahead of the target before moving.
  Vec3 look = normalize(Vec3(0, 50, 10) - after);
  EXPECT_NEAR(gap(cam.object().forward(), look), 0, 1e-3);
  // The share shrinks with the gap, so the last stretch closes slowly (about 1 / (steps * h)).
  frames(200, 0.02);
  EXPECT_LT(gap(cam.object().position(), q), 0.3f);
  EXPECT_GT(gap(cam.object().position(), q), 0.0f);
}

TEST_F(ChaseCamera, AGapWhoseShareReachesOneIsClosedInOneStepAndAxesAreTheTargets) {
  auto& cam = boot({10, 0.5f, 10}, {100, 55, 0}, {0, 90, 0});  // facing +X: behind is -X
  frames(1, 0.02);
  EXPECT_NEAR(gap(cam.object().position(), Vec3(-10, 55, 0)), 0, 1e-3);
}

TEST_F(ChaseCamera, ZeroOffsetMovesOntoTheTargetAndAMissingTargetStopsIt) {
  auto& cam = boot({0, 0, 0}, {0, 0, -60});
  frames(1, 0.02);
  EXPECT_NEAR(gap(cam.object().position(), Vec3(0, 50, 0)), 0, 1e-3);
  destroy(findObject("Player"));
  frames(1, 0.02);
  cam.object().setPosition({1, 2, 3});
  frames(5, 0.02);
  EXPECT_EQ(cam.object().position(), Vec3(1, 2, 3));
}

TEST_F(ChaseCamera, AMissionStartsWithTheCameraAtTheFollowPointLookingAhead) {
  data_.write("scenes/B.json", R"({"objects": [{"name": "Player", "position": [5, 60, 7], "euler": [0, 90, 0]},
    {"name": "Main Camera", "position": [0, 0, 0], "components": [{"type": "CameraSmoothFollow",
       "fields": {"Target": "@Player", "Offset": [10, 0.5, 10]}}]}]})");
  registerGameTypes(start().types());
  engine_->loadFirstScene("B");
  Object* cam = findObject("Main Camera");
  // Facing +X: 10 behind is x = -5, 5 above is y = 65; it looks at the point 10 ahead.
  EXPECT_NEAR(gap(cam->position(), Vec3(-5, 65, 7)), 0, 1e-3) << "before the first frame is drawn";
  EXPECT_NEAR(gap(cam->forward(), normalize(Vec3(15, 60, 7) - Vec3(-5, 65, 7))), 0, 1e-3);
}

TEST_F(ChaseCamera, FlyingBackwardKeepsTheFollowDistance) {
  auto& cam = boot({10, 0.5f, 10}, {0, 55, -10});  // at the follow point, 11.2 from the target
  Object* heli = findObject("Player");
  const float keep = std::sqrt(10.0f * 10 + 5 * 5);
  for (int i = 0; i < 250; ++i) {  // 5 s backward at 20 units a second
    heli->setPosition(heli->position() - Vec3(0, 0, 20 * 0.02f));
    frames(1, 0.02);
    ASSERT_GE(gap(cam.object().position(), heli->position()), keep - 1e-3f) << "step " << i;
  }
  // Forward again: the camera lags behind as before, farther than the follow distance.
  for (int i = 0; i < 50; ++i) {
    heli->setPosition(heli->position() + Vec3(0, 0, 20 * 0.02f));
    frames(1, 0.02);
  }
  EXPECT_GT(gap(cam.object().position(), heli->position()), keep + 1);
}

}  // namespace
