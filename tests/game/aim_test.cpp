// Aiming by hand in the real game: the reticle marks where gun rounds and rockets land, nearer as
// the nose goes down, and the helicopter fades when it would hide that point.
#include <algorithm>
#include <cmath>

#include "game/player/CameraSmoothFollow.h"
#include "game/player/Indicator.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalGameState.h"
#include "game/state/TvGamePlayManager.h"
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

  /// Where the rounds of one shot of a launcher come down through the plane y = `ground`: each
  /// one's flight carried on to the plane (a round stops a little above it, on its own radius).
  /// A flight that is not straight up to there counts as none.
  std::vector<Vec3> landing(const char* launcher, const char* round, float ground) {
    findObject(std::string("Player/weapon/") + launcher)->getComponent<WeaponLauncher>()->Shoot();
    std::vector<Ref<Object>> shot;
    for (Object* o : findAllWithName(round)) shot.push_back(o);
    std::vector<std::vector<Vec3>> paths(shot.size());
    for (int i = 0; i < 240; ++i) {
      for (size_t k = 0; k < shot.size(); ++k)
        if (Object* o = shot[k].get(); o && (paths[k].empty() || distance(o->position(), paths[k].back()) > 1e-3f))
          paths[k].push_back(o->position());
      frames(1);
    }
    std::vector<Vec3> out;
    for (std::vector<Vec3>& path : paths) {
      if (path.size() < 4) continue;
      path.pop_back();  // the step that met the water
      const Vec3 from = path.front(), dir = normalize(path.back() - from);
      bool straight = dir.y < 0;
      for (const Vec3& p : path) straight = straight && length(cross(p - from, dir)) < 0.25f;
      if (straight) out.push_back(from + dir * ((ground - from.y) / dir.y));
    }
    return out;
  }

  static std::vector<Object*> findAllWithName(const char* name) {
    std::vector<Object*> out;
    for (Object* o : findAllWithTag("Bullet"))
      if (o->name() == name) out.push_back(o);
    return out;
  }
};

TEST_F(Aiming, RoundsLandUnderTheReticleAndItReachesNearerAsTheNoseGoesDown) {
  float lastRange = 1e9f;
  for (float pitch : {0.0f, 20.0f, 38.0f}) {
    SCOPED_TRACE("nose down " + std::to_string(int(pitch)));
    Object& heli = hold(pitch, 60);
    const std::optional<Indicator::Aim> marked = heli.getComponent<Indicator>()->aimPoint();
    ASSERT_TRUE(marked && marked->hit);
    const Indicator::Aim& aim = *marked;
    const float range = distance(heli.position(), aim.point);
    EXPECT_LT(range, lastRange) << "the reticle marks water nearer the helicopter than at the last pitch";
    lastRange = range;
    // A salvo leaves both pods side by side: its middle comes down under the reticle.
    for (auto [launcher, round] : {std::pair{"Bullet", "bullet_normal(Clone)"}, std::pair{"Missile", "bullet_minirocket(Clone)"}}) {
      SCOPED_TRACE(launcher);
      const auto at = landing(launcher, round, aim.point.y);
      ASSERT_EQ(at.size(), 2u);
      const Vec3 middle = (at[0] + at[1]) * 0.5f;
      // Within 2 units at 150 units: the miss as the angle seen from the helicopter (along the
      // water a grazing shot's small miss is stretched out).
      const Vec3 from = heli.position();
      const float miss = std::acos(std::clamp(dot(normalize(middle - from), normalize(aim.point - from)), -1.0f, 1.0f));
      EXPECT_LT(miss, std::atan(2.0f / 150.0f)) << "landed about " << middle.x << " " << middle.y << " " << middle.z << ", "
                                                << range << " units away";
    }
  }
}

TEST_F(Aiming, TheHelicopterFadesOnlyWhileItWouldHideTheReticle) {
  // The chase camera leaves the reticle clear at every pitch the nose can take.
  for (float pitch : {0.0f, 25.0f, 50.0f}) {
    Object& heli = hold(pitch, 70);
    EXPECT_FALSE(heli.getComponent<Indicator>()->seeThrough()) << "nose down " << pitch;
  }
  // A camera right behind the helicopter, looking past it at the marked point, sees the reticle
  // through the body: the body fades, and is drawn as it was once the camera moves aside.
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

  const std::optional<Indicator::Aim> aim = indicator->aimPoint();
  ASSERT_TRUE(aim);
  const Vec3 along = normalize(aim->point - heli.position());
  camera.setPosition(heli.position() - along * 25.0f);
  camera.lookAt(aim->point, {0, 1, 0});
  frames(2);
  EXPECT_TRUE(indicator->seeThrough());
  for (MeshRenderer* m : parts) {
    EXPECT_TRUE(m->material().transparent);
    EXPECT_LT(m->material().color.a, 0.5f);
  }
  camera.setPosition(heli.position() + Vec3(30, 10, 0));
  camera.lookAt(aim->point, {0, 1, 0});
  frames(2);
  EXPECT_FALSE(indicator->seeThrough());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i]->material().transparent, before[i].first);
    EXPECT_FLOAT_EQ(parts[i]->material().color.a, before[i].second);
  }
}

TEST_F(Aiming, TheResultsCountEveryRoundFiredAndThoseThatStruckAnEnemy) {
  Object& heli = hold(20, 60);
  const std::optional<Indicator::Aim> aim = heli.getComponent<Indicator>()->aimPoint();
  ASSERT_TRUE(aim && aim->hit);
  const TvGamePlayManager* referee = TvGamePlayManager::find();
  ASSERT_NE(referee, nullptr);
  auto fire = [&](const char* launcher) {
    findObject(std::string("Player/weapon/") + launcher)->getComponent<WeaponLauncher>()->Shoot();
    frames(120);
  };
  using results::Weapon;
  auto count = [&](Weapon w) { return std::pair{referee->tally().shots[size_t(w)], referee->tally().hits[size_t(w)]}; };
  // Into the open sea: rounds fired, nothing struck.
  fire("Bullet");
  fire("Missile");
  EXPECT_EQ(count(Weapon::Gun), std::pair(2, 0));
  EXPECT_EQ(count(Weapon::Rockets), std::pair(2, 0));
  // A tank held where the reticle marks: each round that strikes it is one hit, however much
  // (a rocket's blast reaches it once, not once per collider).
  Object* tank = instantiate("enemy_tank", aim->point);
  ASSERT_NE(tank, nullptr);
  if (auto* body = tank->getComponent<Rigidbody>()) body->isKinematic = true;
  frames(2);
  fire("Bullet");
  fire("Missile");
  EXPECT_EQ(count(Weapon::Gun), std::pair(4, 2));
  EXPECT_EQ(count(Weapon::Rockets), std::pair(4, 2));
  // The guided missile, locked on the tank, likewise.
  fire("GuideMissile");
  EXPECT_EQ(count(Weapon::Guided), std::pair(1, 1));
}

}  // namespace
