// Aiming by hand in the real game: the reticle marks where gun rounds and rockets land, it slides
// down the screen as the nose goes down, and the helicopter fades when it would hide that point.
#include <cmath>

#include "game/player/CameraSmoothFollow.h"
#include "game/player/Indicator.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalGameState.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

class Aiming : public test::GameFixture {
 protected:
  /// Mission 1 running, the helicopter held still at `height` over open sea, facing away from the
  /// enemies with its nose `pitch` degrees down (its controller off, so nothing else moves it).
  Object& hold(float pitch, float height) {
    engine_.reset();
    startRealGame();
    EXPECT_TRUE(openMission(1));
    closeObjectivePanel();
    frames(2);
    Object* heli = findObject("Player");
    heli->getComponent<PlayerControl>()->setEnabled(false);
    auto* body = heli->getComponent<Rigidbody>();
    body->isKinematic = true;
    heli->setPosition({0, height, -400});
    heli->setRotation(fromEuler({pitch, 190, 0}));
    frames(90);  // the camera settles behind the new posture
    return *heli;
  }

  /// Where the first round a launcher fires now comes down through the plane y = `ground`: its
  /// flight carried on to the plane (the round stops a little above it, on its own radius). The
  /// flight must be straight up to there.
  std::optional<Vec3> landing(const char* launcher, const char* round, float ground) {
    findObject(std::string("Player/weapon/") + launcher)->getComponent<WeaponLauncher>()->Shoot();
    std::vector<Vec3> path;
    for (int i = 0; i < 240; ++i) {
      frames(1);
      auto rounds = findAllWithName(round);
      if (rounds.empty()) break;
      const Vec3 p = rounds.front()->position();
      if (path.empty() || distance(p, path.back()) > 1e-3f) path.push_back(p);
    }
    if (path.size() < 4) return std::nullopt;
    path.pop_back();  // the step that met the water
    const Vec3 from = path.front(), dir = normalize(path.back() - from);
    for (const Vec3& p : path)
      if (length(cross(p - from, dir)) > 0.25f) return std::nullopt;
    if (dir.y >= 0) return std::nullopt;
    return from + dir * ((ground - from.y) / dir.y);
  }

  static std::vector<Object*> findAllWithName(const char* name) {
    std::vector<Object*> out;
    for (Object* o : findAllWithTag("Bullet"))
      if (o->name() == name) out.push_back(o);
    return out;
  }
};

TEST_F(Aiming, RoundsLandUnderTheReticleAndItSlidesDownAsTheNoseGoesDown) {
  // The aim point 150 units away along the boresight, 12 degrees below the nose, over the sea.
  float lastFocusY = 1e9f;
  for (float pitch : {0.0f, 20.0f, 38.0f}) {
    SCOPED_TRACE("nose down " + std::to_string(int(pitch)));
    const float height = 150 * std::sin((pitch + 12) * kDegToRad);
    Object& heli = hold(pitch, height);
    auto* indicator = heli.getComponent<Indicator>();
    const Indicator::Aim aim = indicator->aimPoint();
    ASSERT_TRUE(aim.hit);
    EXPECT_NEAR(distance(aim.origin, aim.point), 150, 1.0f);
    EXPECT_LT(indicator->focus.y, lastFocusY) << "lower on the screen than at the last pitch";
    lastFocusY = indicator->focus.y;
    for (auto [launcher, round] : {std::pair{"Bullet", "bullet_normal(Clone)"}, std::pair{"Missile", "bullet_minirocket(Clone)"}}) {
      SCOPED_TRACE(launcher);
      const auto at = landing(launcher, round, aim.point.y);
      ASSERT_TRUE(at.has_value());
      EXPECT_LT(distance(*at, aim.point), 2.0f) << "landed at " << at->x << " " << at->y << " " << at->z;
    }
  }
}

TEST_F(Aiming, TheHelicopterFadesOnlyWhileItWouldHideTheReticle) {
  // The chase camera leaves the reticle clear at every pitch the nose can take.
  for (float pitch : {0.0f, 25.0f, 50.0f}) {
    Object& heli = hold(pitch, 70);
    EXPECT_FALSE(heli.getComponent<Indicator>()->seeThrough()) << "nose down " << pitch;
  }
  // A camera behind the boresight itself sees the reticle through the body: the body fades, and
  // is drawn as it was once the camera moves aside.
  Object& heli = hold(20, 70);
  auto* indicator = heli.getComponent<Indicator>();
  Object& camera = Camera::main()->object();
  ASSERT_NE(camera.getComponent<CameraSmoothFollow>(), nullptr);
  camera.getComponent<CameraSmoothFollow>()->setEnabled(false);
  std::vector<MeshRenderer*> parts;
  heli.getComponentsInChildren<MeshRenderer>(parts);
  ASSERT_FALSE(parts.empty());
  std::vector<std::pair<bool, float>> before;
  for (MeshRenderer* m : parts) before.push_back({m->material().transparent, m->material().color.a});

  const Indicator::Aim aim = indicator->aimPoint();
  const Vec3 along = normalize(aim.point - aim.origin);
  camera.setPosition(aim.origin - along * 25.0f);
  camera.lookAt(aim.point, {0, 1, 0});
  frames(2);
  EXPECT_TRUE(indicator->seeThrough());
  for (MeshRenderer* m : parts) {
    EXPECT_TRUE(m->material().transparent);
    EXPECT_LT(m->material().color.a, 0.5f);
  }
  camera.setPosition(aim.origin + Vec3(30, 10, 0));
  camera.lookAt(aim.point, {0, 1, 0});
  frames(2);
  EXPECT_FALSE(indicator->seeThrough());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i]->material().transparent, before[i].first);
    EXPECT_FLOAT_EQ(parts[i]->material().color.a, before[i].second);
  }
}

}  // namespace
