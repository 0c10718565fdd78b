// The opening seconds of a mission: no enemy launches a missile (a gunship's or drone's homing
// launcher, a jet's rockets, a tank's rocket gun) until they are up, longer on easy and shorter on
// hard, while guns fire from the start.
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "game/enemies/AIController.h"
#include "game/enemies/FlightSystem.h"
#include "game/enemies/HelicopterBehaviourF.h"
#include "game/enemies/ShootGuideMissile.h"
#include "game/enemies/TruckBehaviours.h"
#include "game/enemies/WeaponController.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/physics.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

class OpeningHold : public test::GameFixture {
 protected:
  /// Mission m with its own enemies taken away, the objective panel still open.
  void open(int m) {
    engine_.reset();
    startRealGame();
    ASSERT_TRUE(openMission(m));
    for (const char* tag : {"Enemy", "AirEnemy"})
      for (Object* o : findAllWithTag(tag)) destroy(o);
    frames(1);
  }
  /// Closes the objective panel once the enemies placed have been counted (none left would clear).
  void start() {
    frames(1);
    closeObjectivePanel();
    startedAt = time::now();
  }
  double startedAt = 0;
};

TEST_F(OpeningHold, NoEnemyMissileBeforeTheOpeningSecondsAreUpButTheGunFires) {
  struct Case {
    int mission;
    double hold;
  };
  for (Case c : {Case{1, 10}, Case{2, 7.5}, Case{3, 5}}) {
    SCOPED_TRACE(c.mission);
    open(c.mission);
    Object* player = findObject("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 at = player->position(), f = player->forward(), r = player->right();
    // Each launcher kind, parked and pulled every frame, so nothing but the hold decides: a gunship's
    // homing launcher ahead, a jet's gun and rockets behind, a tank's rocket gun below to the right.
    Object* heli = instantiate("enemy_helicopter", at + f * 150.0f + Vec3(0, 20, 0), lookRotation(-f, kUp));
    Object* jet = instantiate("enemy_jet", at - f * 250.0f + Vec3(0, 30, 0), lookRotation(f, kUp));
    Object* tank = instantiate("enemy_tank", at + r * 120.0f - Vec3(0, 30, 0));
    ASSERT_TRUE(heli && jet && tank);
    heli->getComponent<HelicopterBehaviourF>()->setEnabled(false);
    jet->getComponent<AIController>()->setEnabled(false);
    jet->getComponent<FlightSystem>()->setEnabled(false);
    for (Object* o : {heli, jet, tank}) o->getComponent<Rigidbody>()->isKinematic = true;
    tank->getComponent<TruckBehaviours>()->setEnabled(false);
    start();
    Ref<ShootGuideMissile> launcher(heli->getComponent<ShootGuideMissile>());
    Ref<WeaponController> weapons(jet->getComponent<WeaponController>());
    int gun = -1, rockets = -1;
    for (size_t i = 0; i < weapons->WeaponLists.size(); ++i) {
      const std::string& shell = weapons->WeaponLists[i]->Shell;
      if (shell == "bullet_enemy air") gun = int(i);
      if (shell == "bullet_rocket enemy") rockets = int(i);
    }
    ASSERT_TRUE(gun >= 0 && rockets >= 0) << "the jet carries a gun and rockets";

    std::optional<double> heliRocket, jetRocket, tankRocket, jetGun;
    std::set<std::pair<uint32_t, uint32_t>> seen;  // ids: an index alone comes back for new objects
    const Vec3 heliAt = heli->position(), jetAt = jet->position(), tankAt = tank->position();
    for (int i = 0; i < int((c.hold + 4) * 60) && !(heliRocket && jetRocket && tankRocket); ++i) {
      ASSERT_TRUE(launcher && weapons) << "the launchers are still there";
      launcher->shootable = true;
      weapons->LaunchWeapon(gun);
      weapons->LaunchWeapon(rockets);
      frames(1);
      const double t = time::now() - startedAt;
      for (const char* tag : {"missile", "bullet"})
        for (Object* o : findAllWithTag(tag)) {
          if (!seen.insert({o->id().index, o->id().gen}).second) continue;
          const Vec3 p = o->position();
          const float dh = distance(p, heliAt), dj = distance(p, jetAt), dt = distance(p, tankAt);
          Object* from = dh < dj && dh < dt ? heli : dj < dt ? jet : tank;
          if (o->name() == "bullet_rocket enemy(Clone)") {
            auto& first = from == heli ? heliRocket : from == jet ? jetRocket : tankRocket;
            if (!first) first = t;
          } else if (o->name() == "bullet_enemy air(Clone)" && from == jet && !jetGun) {
            jetGun = t;
          }
        }
      if (std::abs(t - c.hold) > 1e-3) {
        EXPECT_EQ(TvGamePlayManager::enemyMissilesHeld(), t < c.hold) << t;
      }
    }
    ASSERT_TRUE(jetGun.has_value());
    EXPECT_LT(*jetGun, 1.0) << "the gun fires from the start";
    ASSERT_TRUE(jetRocket.has_value()) << "the jet's rockets fire once the hold is over";
    EXPECT_GT(*jetRocket, c.hold - 1e-3);
    EXPECT_LT(*jetRocket, c.hold + 1.1) << "and at once";
    ASSERT_TRUE(heliRocket.has_value()) << "the gunship's launcher fires once the hold is over";
    EXPECT_GT(*heliRocket, c.hold - 1e-3);
    EXPECT_LT(*heliRocket, c.hold + 0.1) << "its interval ran out long ago";
    ASSERT_TRUE(tankRocket.has_value()) << "the tank's rocket gun fires once the hold is over";
    EXPECT_GT(*tankRocket, c.hold - 1e-3);
    EXPECT_LT(*tankRocket, c.hold + 3.1) << "within its next burst";
  }
}

// A mission not yet begun holds too; a scene without a referee (a test bench, a demo) does not.
TEST_F(OpeningHold, HeldUntilTheStartAndNeverWithoutAReferee) {
  startRealGame();
  ASSERT_TRUE(openMission(3));
  frames(10);
  EXPECT_TRUE(TvGamePlayManager::enemyMissilesHeld()) << "behind the objective panel";
  for (Object* o : findAllWithTag("GameController")) destroy(o);
  frames(1);
  EXPECT_FALSE(TvGamePlayManager::enemyMissilesHeld());
}

}  // namespace
