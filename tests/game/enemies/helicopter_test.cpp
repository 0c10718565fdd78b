// Enemy helicopters: the attack pass, break-off and turn-back, the height band, obstacle avoidance,
// the launcher it arms, and the patrol helicopter's hand-over to the attack behaviour.
#include <cmath>

#include "game/enemies/HelicopterBehaviour.h"
#include "game/enemies/HelicopterBehaviourF.h"
#include "game/enemies/PatrolRoute.h"
#include "game/enemies/ShootGuideMissile.h"
#include "support/air_world.h"

using namespace sf;
using test::routeJson;
using test::vec3Json;

namespace {

class AttackHeli : public test::AirWorld {
 protected:
  /// A helicopter "H" at `at` facing +Z with its launcher (unless `launcher` is false).
  static std::string heli(Vec3 at, const std::string& fields = "", bool launcher = true, float yaw = 0) {
    std::string c = launcher ? R"({"type": "ShootGuideMissile", "fields": {"shootPos": "@H", "missile": "m"}}, )" : "";
    return R"({"name": "H", "position": )" + vec3Json(at) + R"(, "euler": [0, )" + std::to_string(yaw) +
           R"(, 0], "components": [)" + c + R"({"type": "HelicopterBehaviourF", "fields": {)" + fields + "}}]}";
  }
  static HelicopterBehaviourF* hb() { return on<HelicopterBehaviourF>("H"); }
  static ShootGuideMissile* sgm() { return on<ShootGuideMissile>("H"); }
  static Object* h() { return findObject("H"); }
  static std::string wall(Vec3 at, Vec3 size, const char* name = "Wall", const char* tag = "Untagged") {
    return std::string(R"({"name": ")") + name + R"(", "tag": ")" + tag + R"(", "position": )" + vec3Json(at) +
           R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + vec3Json(size) + "}}]}";
  }
};

TEST_F(AttackHeli, FliesAPassBreaksOffFliesOnThenSwingsRightAndAttacksAgain) {
  // 30 units below the player: outside the height band, so the altitude stays as it is.
  boot(heli({0, 70, 0}, R"("moveSpeed": 30, "idleTime": 2)"), {0, 100, 150});
  frames(1);
  EXPECT_EQ(hb()->heliState, HeliState::Attack);
  EXPECT_TRUE(sgm()->shootable) << "armed while lined up";
  EXPECT_NEAR(h()->position().z, 0.5f, 1e-3f) << "30 units per second";
  int frame = 1;
  while (hb()->heliState == HeliState::Attack && frame < 600) frames(1), ++frame;
  ASSERT_EQ(hb()->heliState, HeliState::Idle);
  EXPECT_LT(hb()->horizontalDistance(), 15.0f);
  EXPECT_FALSE(sgm()->shootable);
  EXPECT_NEAR(h()->position().y, 70, 1e-3f);

  const float zBreak = h()->position().z;
  frames(60);
  EXPECT_EQ(hb()->heliState, HeliState::Idle);
  EXPECT_GT(h()->position().z, zBreak + 25) << "flies straight on, away from the player";
  frames(65);
  ASSERT_EQ(hb()->heliState, HeliState::Turn) << "after idleTime";
  const float yaw0 = h()->eulerAngles().y;
  frames(30);
  EXPECT_NEAR(std::fmod(h()->eulerAngles().y - yaw0 + 360, 360), 25, 1.5) << "50 degrees a second to the right";
  while (hb()->heliState == HeliState::Turn && frame < 2000) frames(1), ++frame;
  EXPECT_EQ(hb()->heliState, HeliState::Attack);
  EXPECT_LE(hb()->offAngle(), 20.0f);
  frames(1);
  EXPECT_TRUE(sgm()->shootable) << "armed again on the next pass";
}

TEST_F(AttackHeli, BreakOffThresholdsAreStrict) {
  struct Case {
    Vec3 target;
    HeliState after;
  };
  const Case cases[] = {
      {{0, 100, 15}, HeliState::Attack},                                       // exactly 15 ahead
      {{0, 100, 14.9f}, HeliState::Idle},                                      // closer
      {{0, 40, 0}, HeliState::Idle},                                           // straight above: no look along zero
      {{100 * std::sin(59 * kDegToRad), 100, 100 * std::cos(59 * kDegToRad)}, HeliState::Attack},
      {{100 * std::sin(61 * kDegToRad), 100, 100 * std::cos(61 * kDegToRad)}, HeliState::Idle},
  };
  for (const Case& c : cases) {
    boot(heli({0, 70, 0}), c.target);
    frames(1);
    EXPECT_EQ(hb()->heliState, c.after) << c.target.x << " " << c.target.z;
    engine_.reset();
  }
}

TEST_F(AttackHeli, TurnEndsWithinTwentyDegreesAndTheLauncherIsOptional) {
  // In Turn, 20 degrees or less off switches to Attack; a helicopter without its launcher flies the
  // same machine.
  for (bool launcher : {true, false}) {
    boot(heli({0, 70, 0}, R"("heliState": 2)", launcher), {100 * std::sin(19.5f * kDegToRad), 100, 100 * std::cos(19.5f * kDegToRad)});
    frames(1);
    EXPECT_EQ(hb()->heliState, HeliState::Attack) << launcher;
    frames(1);
    EXPECT_GT(h()->position().z, 0.1f) << "attacking";
    engine_.reset();
  }
  boot(heli({0, 70, 0}, "", false), {0, 100, 10});
  frames(1);
  EXPECT_EQ(hb()->heliState, HeliState::Idle) << "breaks off without a launcher too";
}

TEST_F(AttackHeli, KeepsOutOfTheBandAroundThePlayersHeight) {
  struct Case {
    float above;  // own height minus the player's
    float dy;     // height change in one frame
  };
  const float step = 3.0f / 60;
  const Case cases[] = {{19.9f, step}, {20, 0}, {0, 0}, {-10, -step}, {-19.9f, -step}, {-25, 0}};
  for (const Case& c : cases) {
    // Idle, flying away along +Z: only the separation step moves it up or down.
    boot(heli({0, 100 + c.above, 0}, R"("heliState": 1, "idleTime": 100)"), {0, 100, -300});
    frames(1);
    EXPECT_NEAR(h()->position().y - (100 + c.above), c.dy, 1e-4f) << c.above;
    engine_.reset();
  }
}

TEST_F(AttackHeli, ProjectilesAheadFreezeItObstaclesSendItAroundAwayFromABlockedSide) {
  // A "bullet" 30 units ahead: no state change, no horizontal move, launcher disarmed.
  boot(heli({0, 70, 0}, R"("moveSpeed": 30)") + ", " + wall({0, 70, 30}, {4, 4, 1}, "Shot", "bullet"), {0, 100, 200});
  frames(3);
  EXPECT_EQ(hb()->heliState, HeliState::Attack);
  EXPECT_FALSE(sgm()->shootable);
  EXPECT_NEAR(h()->position().z, 0, 1e-4f);
  engine_.reset();

  struct Case {
    bool rightBlocked;
    float turn;  // sign of the yaw change
  };
  for (Case c : {Case{false, 1}, Case{true, -1}}) {
    std::string scene = heli({0, 70, 0}) + ", " + wall({0, 70, 40}, {20, 10, 1});
    if (c.rightBlocked) scene += ", " + wall({30, 70, 0}, {1, 10, 20}, "Side");
    boot(scene, {0, 100, 200});
    frames(1);
    ASSERT_EQ(hb()->heliState, HeliState::Avoid);
    frames(30);
    EXPECT_EQ(hb()->heliState, HeliState::Avoid);
    const float yaw = h()->eulerAngles().y;
    const float signedYaw = yaw > 180 ? yaw - 360 : yaw;
    EXPECT_NEAR(signedYaw, 5 * c.turn, 0.5f) << "10 degrees a second, right blocked: " << c.rightBlocked;
    EXPECT_NEAR(h()->position().z, 0, 1e-4f) << "turns on the spot while the wall is ahead";
    engine_.reset();
  }

  // Ground below: climbs 5 units a second, and stays in Avoid 3 s longer than turnTime after it.
  boot(heli({0, 70, 0}, R"("heliState": 3, "turnTime": 1)") + ", " + wall({0, 60, 0}, {40, 1, 40}, "Ground"), {0, 200, 200});
  frames(60);
  EXPECT_NEAR(h()->position().y, 75, 0.1f);
  EXPECT_EQ(hb()->heliState, HeliState::Avoid);
}

TEST_F(AttackHeli, AvoidEndsByTheOldStampAndIgnoresItsOwnColliders) {
  // Entering Avoid does not stamp the time: with the obstacle gone and the stamp old, Avoid ends at
  // once. Its own nose collider, 3 units ahead of its centre, is never an obstacle.
  boot(R"({"name": "H", "position": [0, 70, 0], "components": [
          {"type": "HelicopterBehaviourF", "fields": {"heliState": 3, "turnTime": 0.5}}],
         "children": [{"name": "Nose", "position": [0, 0, 3], "components": [{"type": "BoxCollider"}]},
                      {"name": "Skid", "position": [0, -3, 0], "components": [{"type": "BoxCollider"}]}]})",
       {0, 100, 200});
  frames(1);
  EXPECT_EQ(hb()->heliState, HeliState::Avoid) << "stamp 0 is not yet 0.5 s old";
  frames(30);
  EXPECT_EQ(hb()->heliState, HeliState::Idle);
  hb()->heliState = HeliState::Attack;
  frames(5);
  EXPECT_EQ(hb()->heliState, HeliState::Attack) << "its own colliders are not in the way";
}

TEST_F(AttackHeli, PausedNothingMovesAndTheLauncherFiresEveryThreeSeconds) {
  boot(heli({0, 70, 0}, R"("moveSpeed": 5)"), {0, 100, 400});
  time::setScale(0);
  frames(30);
  EXPECT_NEAR(h()->position().z, 0, 1e-6f);
  EXPECT_EQ(findAllWithTag("missile").size(), 0u);
  time::setScale(1);
  frames(60 * 7);  // armed all along: missiles at just after 3 s and just after 6 s
  EXPECT_EQ(findAllWithTag("missile").size(), 2u);
  EXPECT_GT(h()->position().z, 30);
}

TEST_F(AttackHeli, TheGoneTargetStopsItAndLeavesTheLauncherAsItWas) {
  boot(heli({0, 70, 0}), {0, 100, 400});
  frames(2);
  ASSERT_TRUE(sgm()->shootable);
  destroy(findObject("Player"));
  frames(1);
  const Vec3 at = h()->position();
  frames(60 * 4);
  EXPECT_EQ(h()->position(), at);
  EXPECT_TRUE(sgm()->shootable);
  EXPECT_EQ(findAllWithTag("missile").size(), 1u) << "an armed launcher goes on firing";
}

class PatrolHeli : public test::AirWorld {
 protected:
  /// Route "R" along +Z and a patrol helicopter "Group/H" (or a root "H") at the origin.
  void place(Vec3 player, bool attack = true, bool parent = true, bool route = true) {
    std::string comps = std::string(R"({"type": "HelicopterBehaviour", "fields": {"moveSpeed": 10)") +
                        (route ? R"(, "patrolRoute": "@R")" : "") + "}}";
    if (attack) comps += R"(, {"type": "HelicopterBehaviourF", "enabled": false})";
    std::string h = R"({"name": "H", "components": [)" + comps + "]}";
    boot(routeJson("R", {{0, 0, 50}, {0, 0, 100}}) + ", " + (parent ? R"({"name": "Group", "children": [)" + h + "]}" : h),
         player);
  }
  static Object* h() { return findObject(findObject("Group") ? "Group/H" : "H"); }
  static HelicopterBehaviour* pb() { return h()->getComponent<HelicopterBehaviour>(); }
};

TEST_F(PatrolHeli, HangsStillFarAwayPatrolsInReachAndHandsOverClose) {
  struct Case {
    float distance;
    bool moves, handedOver;
  };
  const Case cases[] = {{601, false, false}, {600, true, false}, {300, true, false}, {299, true, true}};
  for (const Case& c : cases) {
    place({c.distance, 0, 0});
    frames(1);
    EXPECT_EQ(h()->position().z > 0.1f, c.moves) << c.distance;
    EXPECT_EQ(!pb()->enabled(), c.handedOver) << c.distance;
    EXPECT_EQ(h()->getComponent<HelicopterBehaviourF>()->enabled(), c.handedOver) << c.distance;
    engine_.reset();
  }
}

TEST_F(PatrolHeli, RegistersItsParentOrItselfAndWithoutAnAttackBehaviourPatrolsOn) {
  place({500, 0, 0});
  frames(1);
  ASSERT_EQ(findObject("R")->getComponent<PatrolRoute>()->patrollers().size(), 1u);
  EXPECT_EQ(findObject("R")->getComponent<PatrolRoute>()->patrollers()[0].get(), findObject("Group"));
  engine_.reset();

  place({500, 0, 0}, true, false);
  frames(1);
  EXPECT_EQ(findObject("R")->getComponent<PatrolRoute>()->patrollers()[0].get(), h()) << "no parent: itself";
  engine_.reset();

  place({100, 0, 0}, false);
  frames(60);
  EXPECT_TRUE(pb()->enabled()) << "nothing to hand over to";
  EXPECT_GT(h()->position().z, 9);
  engine_.reset();

  place({100, 0, 0}, true, true, false);
  frames(1);
  EXPECT_EQ(pb()->Target.get(), findObject("Player")) << "the target is found without a route";
  EXPECT_TRUE(pb()->enabled());
}

TEST_F(PatrolHeli, StopsWhenThePlayerIsGone) {
  place({400, 0, 0});
  frames(10);
  destroy(findObject("Player"));
  frames(1);
  const Vec3 at = h()->position();
  frames(30);
  EXPECT_EQ(h()->position(), at);
}

}  // namespace
