// Ground and sea enemies: soldiers' range, sight and states; trucks stopping for obstacles and
// going on; the guns' ranges by kind, bursts and sight; the guided launcher; the props; and
// everything standing still at time scale 0.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/damage/DamageControl.h"
#include "game/enemies/AntiAirGunControl.h"
#include "game/enemies/RotateTurret.h"
#include "game/enemies/ShootBullet.h"
#include "game/enemies/SoldierBehaviour.h"
#include "game/enemies/TruckBehaviours.h"
#include "game/enemies/props.h"
#include "platform/render.h"
#include "support/enemy_world.h"
#include "support/game_world.h"
#include "support/ground_battle.h"

using namespace sf;
using test::boxJson;
using test::playerJson;
using test::routeJson;
using test::vec3Json;

namespace {

// Builds the scene entry for one soldier. The fields and children strings are pasted as they are
// between the braces and brackets, so pass comma-separated entries without an outer pair; left
// empty they give {} and [].
std::string soldier(const std::string& name, Vec3 at, const std::string& fields = "", const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": )" + vec3Json(at) +
         R"(, "components": [{"type": "SoldierBehaviour", "fields": {)" + fields + "}}], \"children\": [" + children + "]}";
}

// The collider is 8.6 long and centred on the origin, so a truck's nose is 4.3 units ahead of its
// position. The route is referred to by name, so the same scene must hold an object called that.
// Extra fields come without a leading comma, which is added here.
std::string truck(const std::string& name, Vec3 at, const std::string& route, const std::string& fields = "") {
  return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": )" + vec3Json(at) + R"(, "components": [
    {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
    {"type": "BoxCollider", "fields": {"size": [2.6, 3, 8.6], "center": [0, 1.5, 0]}},
    {"type": "TruckBehaviours", "fields": {"patrolRoute": "@)" + route + R"(", "moveSpeed": 5, "patrolPointRadius": 3)" +
         (fields.empty() ? "" : ", " + fields) + "}}]}";
}

// Both components get the same kind, so the turret and the gun are tested as a pair. Unlike the
// extra fields of truck(), extra is pasted straight after the bullet's name and must bring its own
// leading comma.
std::string gun(const std::string& name, Vec3 at, int kind, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": )" + vec3Json(at) + R"(, "components": [
    {"type": "RotateTurret", "fields": {"kind": )" + std::to_string(kind) + R"(}},
    {"type": "ShootBullet", "fields": {"kind": )" + std::to_string(kind) + R"(, "bullet": "shot")" + extra + "}}]}";
}

class Infantry : public test::EnemyWorld {};

TEST_F(Infantry, ActOnlyWithinEightyUnitsStrictly) {
  // One that may not walk stands frozen just out of reach; one that may walks in to it.
  boot(playerJson({0, 0, 0}) + ", " + soldier("In", {80, 0, 0}) + ", " +
       soldier("Out", {0, 0, -80.01f}, R"("moveable": false)") + ", " + soldier("Walker", {0, 0, 80.5f}));
  // Ten frames are enough for a soldier in reach to start its timer, yet the walker, 0.5 units out
  // of reach, must still be on its way. Its arrival is checked only after 50 more frames.
  frames(10);
  auto* in = on<SoldierBehaviour>("In");
  auto* out = on<SoldierBehaviour>("Out");
  auto* walker = on<SoldierBehaviour>("Walker");
  EXPECT_GT(in->timer(), 0) << "exactly 80 units away acts";
  EXPECT_GE(in->aimingTime(), 1) << "the SHOOT entry drew an aiming time";
  EXPECT_EQ(out->timer(), 0) << "80.01 units away freezes";
  EXPECT_EQ(out->aimingTime(), 0);
  EXPECT_TRUE(walker->closingIn()) << "a soldier that has noticed the player comes for it";
  frames(50);
  EXPECT_LT(findObject("Walker")->position().z, 80.0f);
  EXPECT_FALSE(walker->closingIn()) << "and acts once in reach";
}

TEST_F(Infantry, SeeThroughTriggersAndTheirOwnCollidersButNotWalls) {
  // Each blocker stands at z 20, halfway between the player at 0 and the soldier at 40. The last
  // case has nothing in between and still expects no action: being near is not enough, the sight
  // line must end on a collider of the Player layer.
  struct Case {
    const char* what;
    const char* playerLayer;
    std::string blocker;
    std::string children;
    bool acts;
  };
  const Case cases[] = {
      {"clear view", "Player", "", "", true},
      {"a wall between", "Player", boxJson("Wall", {0, 0, 20}, {10, 10, 1}), "", false},
      {"a trigger volume between", "Player", boxJson("Zone", {0, 0, 20}, {10, 10, 1}, true), "", true},
      {"its own shield between", "Player", "",
       R"({"name": "Shield", "position": [0, 0, -20], "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 1]}}]})",
       true},
      {"the helicopter's collider off the Player layer", "Default", "", "", false},
  };
  for (const Case& c : cases) {
    // The previous case's world goes first, so no timer or collider of it can reach the next one.
    engine_.reset();
    boot(playerJson({0, 0, 0}, c.playerLayer) + ", " + soldier("S", {0, 0, 40}, "", c.children) +
         (c.blocker.empty() ? "" : ", " + c.blocker));
    frames(10);
    EXPECT_EQ(on<SoldierBehaviour>("S")->timer() > 0, c.acts) << c.what;
  }
}

TEST_F(Infantry, WithNeitherBulletNorMuzzleStillCycleShootAndIdleEvenWithThePlayerOverhead) {
  // With no walking, one round is about 1 s of aiming and 0.5 s of standing. The changes then fall
  // near 0, 1.05, 1.6 and 2.6 s, so the 240 frames, 4 s, hold the four that are checked.
  boot(playerJson({0, 30, 0}) +
       ", " + soldier("S", {0, 0, 0}, R"("moveable": false, "shootTimeRange": 1, "idleTime": 0.5)"));
  auto* s = on<SoldierBehaviour>("S");
  std::vector<std::pair<SoliderState, double>> changes;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    if (changes.empty() || changes.back().first != s->state()) changes.push_back({s->state(), time::now()});
  }
  ASSERT_GE(changes.size(), 4u);
  EXPECT_EQ(changes[0].first, SHOOT);
  EXPECT_EQ(changes[1].first, IDLE) << "never walks when not moveable";
  EXPECT_EQ(changes[2].first, SHOOT);
  EXPECT_EQ(changes[3].first, IDLE);
  // Aiming lasts its drawn 1 s counted from the entry frame; standing 0.5 s likewise.
  EXPECT_NEAR(changes[1].second - changes[0].second, 1.0 + 2.0 / 60, 1.5 / 60);
  // The two extra frames are the entry frame and the one that passes the limit: 0.5 s is 30
  // frames, 32 are expected, and the tolerance of a frame and a half admits 31 to 33.
  EXPECT_NEAR(changes[2].second - changes[1].second, 0.5 + 2.0 / 60, 1.5 / 60);
  // With the player directly overhead the horizontal direction has zero length, and normalising
  // that would put NaN into the rotation.
  Quat q = findObject("S")->rotation();
  EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y)) << "no yaw to a player straight above";
}

TEST_F(Infantry, FireOneScatteredBulletFromTheMuzzleThenWalk) {
  boot(playerJson({0, 0, -40}) + ", " +
       soldier("S", {0, 0, 0}, R"("bullet": "shot", "shootPos": "@S/Muzzle", "shootTimeRange": 1, "rndRange": 0)",
               R"({"name": "Muzzle", "position": [0, 1.5, 0.5]})"));
  // Stepping stops in the very frame the state changes, so the new bullet has not yet left the
  // muzzle when its place is compared. The 3 s limit turns a soldier stuck in SHOOT into a failure
  // instead of an endless loop.
  auto* s = on<SoldierBehaviour>("S");
  while (s->state() == SHOOT && time::now() < 3) frames(1);
  EXPECT_EQ(s->state(), MOVE);
  std::vector<Object*> shots = findAllWithTag("Shot");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(distance(shots[0]->position(), findObject("S/Muzzle")->position()), 0, 1e-4);
  // The limit of 0.999 is a cosine, about 2.6 degrees off the line to the player; rndRange is 0 in
  // this scene so that the aim can be held to it.
  Vec3 toPlayer = normalize(Vec3(0, 0, -40) - findObject("S")->position());
  EXPECT_GT(dot(shots[0]->forward(), toPlayer), 0.999f) << "aimed from the soldier's origin at the player";
  Vec3 before = findObject("S")->position();
  frames(30);
  EXPECT_GT(distance(findObject("S")->position(), before), 0.5f) << "walks after the shot";
}

TEST_F(Infantry, OutOfSightMidAimKeepsTheSameCountdown) {
  boot(playerJson({0, 0, -40}) + ", " + soldier("S", {0, 0, 0}, R"("shootTimeRange": 1)"));
  auto* s = on<SoldierBehaviour>("S");
  frames(30);
  const float held = s->timer();
  // The absence lasts 3 s, longer than the whole 1 s of aiming, so a timer that kept running would
  // have ended SHOOT by now.
  findObject("Player")->setPosition({0, 0, -500});
  frames(180);
  EXPECT_EQ(s->state(), SHOOT);
  EXPECT_EQ(s->timer(), held) << "the timer stops while the player is away";
  findObject("Player")->setPosition({0, 0, -40});
  // Aiming takes about 62 frames. The 30 before the absence and these 40 make 70, which is enough;
  // a countdown started afresh would have only 40 and still be in SHOOT.
  frames(40);
  EXPECT_EQ(s->state(), MOVE) << "the countdown went on from where it stopped";
}

class Trucks : public test::EnemyWorld {};

TEST_F(Trucks, WaitForWhatIsAheadThenGoOnAndDriveOverLowThings) {
  const std::vector<Vec3> line{{0, 0, 30}, {0, 0, 300}};
  auto at = [](float x) { return std::vector<Vec3>{{x, 0, 30}, {x, 0, 300}}; };
  // The lanes lie 30 units apart so the trucks cannot block each other, and every route runs
  // straight ahead so none has to turn. The player hovers overhead because trucks stop when there
  // is no player.
  boot(playerJson({0, 80, 0}) + ", " + routeJson("R0", line) + ", " + routeJson("R1", at(30)) + ", " +
       routeJson("R2", at(60)) + ", " + routeJson("R3", at(90)) + ", " +
       truck("Blocked", {0, 0, 0}, "R0") + ", " + boxJson("Rock", {0, 1, 9.9f}, {2, 2, 0.1f}) + ", " +
       truck("Low", {30, 0, 0}, "R1") + ", " + boxJson("Kerb", {30, 0.4f, 8}, {3, 0.8f, 1}) + ", " +
       truck("Ploughs", {60, 0, 0}, "R2", R"("moveMode": false)") + ", " + boxJson("Wall", {60, 1, 8}, {3, 3, 1}) + ", " +
       truck("Free", {90, 0, 0}, "R3"));
  // At speed 5 a free truck covers 12.5 units in this time, so the limit of 8 leaves room for a
  // slow start. The kerb's top is at 0.8, under the probe, while the rock's near face at 9.85 is
  // still within its reach.
  frames(150);  // 2.5 s
  auto* blocked = on<TruckBehaviours>("Blocked");
  EXPECT_NEAR(findObject("Blocked")->position().z, 0, 1e-4) << "waits for the rock 9.9 units ahead, unturned";
  EXPECT_TRUE(blocked->waiting());
  EXPECT_GT(findObject("Low")->position().z, 8) << "the probe passes over a kerb lower than 1 unit";
  EXPECT_GT(findObject("Ploughs")->position().z, 8) << "no probe without moveMode";
  EXPECT_GT(findObject("Free")->position().z, 8) << "its own collider never blocks it";
  frames(60);  // 3.5 s: past the longest wait
  EXPECT_GT(findObject("Blocked")->position().z, 1) << "gave up waiting and drove on";
}

TEST_F(Trucks, TwoMeetingHeadOnBothGetPast) {
  // B is written out by hand because truck() cannot set a heading. B's nose is 7.7 units from A's
  // origin, closer than the rock that makes a truck wait in the test above, so the two begin by
  // blocking each other.
  boot(playerJson({0, 80, 0}) + ", " + routeJson("N", {{0, 0, 100}, {0, 0, 400}}) + ", " +
       routeJson("S", {{0, 0, -100}, {0, 0, -400}}) + ", " + truck("A", {0, 0, 0}, "N") + ", " +
       R"({"name": "B", "tag": "Enemy", "position": [0, 0, 12], "euler": [0, 180, 0], "components": [
         {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
         {"type": "BoxCollider", "fields": {"size": [2.6, 3, 8.6], "center": [0, 1.5, 0]}},
         {"type": "TruckBehaviours", "fields": {"patrolRoute": "@S", "moveSpeed": 5, "patrolPointRadius": 3}}]})");
  // Each must travel 20 units to pass its check, 4 s of driving at speed 5, which leaves 4 s for
  // waiting and getting round the other.
  frames(60 * 8);
  EXPECT_GT(findObject("A")->position().z, 20);
  EXPECT_LT(findObject("B")->position().z, -8);
}

TEST_F(Trucks, StopWhenThePlayerIsGone) {
  boot(playerJson({0, 80, 0}) + ", " + routeJson("R", {{0, 0, 30}, {0, 0, 300}}) + ", " + truck("T", {0, 0, 0}, "R"));
  frames(30);
  destroy(findObject("Player"));
  // One frame lets the loss of the player take effect before the place is noted. From then on the
  // position must be exactly equal, so the truck may not even coast.
  frames(1);
  const Vec3 at = findObject("T")->position();
  frames(60);
  EXPECT_EQ(findObject("T")->position(), at);
}

class Guns : public test::EnemyWorld {};

TEST_F(Guns, RangesByKindAreStrict) {
  // A distance equal to the range still engages and 0.01 more does not. The gun of kind 2 is 10
  // units away, far inside the 150 it reports below, and must stay silent all the same, so its
  // silence is not a matter of range.
  struct Case {
    int kind;
    Vec3 at;
    bool engages;
  };
  const Case cases[] = {
      {0, {200, 0, 0}, true}, {0, {-200.01f, 0, 0}, false}, {1, {0, 0, 150}, true},
      {1, {0, 0, -150.01f}, false}, {2, {0, 10, 0}, false},
  };
  std::string objects = playerJson({0, 0, 0});
  for (size_t i = 0; i < std::size(cases); ++i)
    objects += ", " + gun("G" + std::to_string(i), cases[i].at, cases[i].kind);
  // The anti-air gun is given no shootableDistance and so keeps a range of 0. It stands only 20
  // units from the player, so a body that turns would show at once.
  objects += R"(, {"name": "AA", "position": [0, 0, 20], "components": [{"type": "AntiAirGunControl",
      "fields": {"gunBody": "@AA/Body"}}], "children": [{"name": "Body"}]})";
  boot(objects);
  frames(60);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Object* g = findObject("G" + std::to_string(i));
    EXPECT_EQ(shotsNear(c.at) > 0, c.engages) << "kind " << c.kind << " at " << length(c.at);
    // The gun straight above the player has no horizontal direction to turn to, so only the guns
    // level with the player are checked for turning.
    if (c.at.y == 0) {
      EXPECT_EQ(angle(g->rotation(), identityQuat()) > 1, c.engages) << "turret of kind " << c.kind << " at " << length(c.at);
    }
  }
  EXPECT_EQ(on<RotateTurret>("G0")->range(), 200);
  EXPECT_EQ(on<ShootBullet>("G2")->range(), 150);
  EXPECT_EQ(findObject("AA/Body")->rotation(), identityQuat()) << "an AA gun with range 0 never turns";
}

TEST_F(Guns, FireBurstsOfOneSecondAtOneBulletPerFifthThenRestTwo) {
  boot(playerJson({0, 0, 0}) + ", " + gun("G", {0, 0, 50}, 0));
  std::vector<double> shots;
  for (int i = 0; i < 60 * 7; ++i) {
    // A shot is noticed as a rise in the number of live Shot objects, so the list of times is
    // right only while no shot disappears in the frame another is fired.
    const int before = int(findAllWithTag("Shot").size());
    frames(1);
    if (int(findAllWithTag("Shot").size()) > before) shots.push_back(time::now());
  }
  // First burst in (0, 1], rest until just past 3 s, the next burst until just past 4 s, ...
  auto count = [&](double from, double to) {
    return std::count_if(shots.begin(), shots.end(), [&](double t) { return t > from && t <= to; });
  };
  // The gap must exceed 0.2 s, which takes 13 frames, about 0.217 s. The first burst waits one gap
  // before firing, giving shots near 0.22, 0.43, 0.65 and 0.87; a fifth would fall past 1 s. Later
  // bursts fire on their first frame, as the last shot is long past, and so fit five.
  EXPECT_EQ(count(0, 1.05), 4) << "the first frames after 0.2, 0.4, 0.6 and 0.8 s";
  EXPECT_EQ(count(1.05, 3.0), 0) << "resting";
  EXPECT_EQ(count(3.0, 4.1), 5);
  EXPECT_EQ(count(4.1, 6.0), 0);
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_GT(shots[i] - shots[i - 1], 0.2) << "shot " << i;
}

TEST_F(Guns, ABlockedSightFiresNothingAndStopsTheBurstClock) {
  boot(playerJson({0, 0, 0}) + ", " + gun("G", {0, 0, -50}, 0) + ", " + boxJson("Hill", {0, 0, -25}, {10, 10, 2}));
  // Five seconds is longer than a burst and a rest together, so a clock that ran behind the hill
  // would have shown a rest or moved on to another burst.
  frames(60 * 5);
  auto* g = on<ShootBullet>("G");
  EXPECT_EQ(shotsNear({0, 0, -50}), 0);
  EXPECT_FALSE(g->resting()) << "the clock did not run";
  destroy(findObject("Hill"));
  frames(2);
  EXPECT_TRUE(g->resting()) << "a burst that began long ago turns into a rest at once";
  // The rest lasts 2 s from when the sight clears. Here 102 frames, 1.7 s, have gone and the gun
  // must be silent; the 30 after bring it to 2.2 s, when it must have fired.
  frames(100);
  EXPECT_EQ(shotsNear({0, 0, -50}), 0);
  frames(30);
  EXPECT_GT(shotsNear({0, 0, -50}), 0);
}

TEST_F(Guns, AntiAirGunYawsItsBodyAndPointsItsBarrelEvenFromStraightBelow) {
  boot(playerJson({30, 0, 0}) + R"(, {"name": "AA", "components": [{"type": "AntiAirGunControl",
      "fields": {"gunBody": "@AA/Body", "gunTurret": "@AA/Body/Barrel", "shootableDistance": 100}}],
      "children": [{"name": "Body", "children": [{"name": "Barrel", "position": [0, 2, 0]}]}]})");
  frames(60);
  EXPECT_NEAR(findObject("AA/Body")->eulerAngles().y, 90, 1);
  Object* barrel = findObject("AA/Body/Barrel");
  // The barrel is 2 units above the player's height and 30 away, so it has to tip down by almost 4
  // degrees. One left level would score 0.998 and fail this limit.
  EXPECT_GT(dot(barrel->forward(), normalize(Vec3(30, 0, 0) - barrel->position())), 0.999f);
  findObject("Player")->setPosition({0, 40, 0});
  frames(10);
  Quat q = findObject("AA/Body")->rotation();
  EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.y)) << "straight overhead keeps the last yaw";
  EXPECT_NEAR(findObject("AA/Body")->eulerAngles().y, 90, 1);
}

TEST_F(Guns, GuidedLauncherFiresEveryThreeSecondsWhileAllowed) {
  auto launcher = [](const char* name, float x, bool shootable, bool withPos) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [{"type": "ShootGuideMissile", "fields": {"missile": "shot", "shootable": )" +
           (shootable ? "true" : "false") + (withPos ? std::string(R"(, "shootPos": "@)") + name + R"(/Rail")" : "") +
           R"(}}], "children": [{"name": "Rail", "position": [0, 1, 0]}]})";
  };
  // There is no player in this scene, so launching depends only on the interval, the shootable
  // flag and the launch point. NoRail does have a Rail child, but its shootPos is unset, and the
  // child alone must not be used.
  boot(launcher("On", 0, true, true) + ", " + launcher("Off", 20, false, true) + ", " + launcher("NoRail", 40, true, false));
  frames(int(2.9 * 60));
  EXPECT_EQ(shotsNear({0, 1, 0}), 0) << "more than 3 s must pass first";
  // Each wait must be longer than 3 s, so launches come just after 3 s and just after 6 s: two by
  // 6.3 s.
  frames(int(3.4 * 60));  // 6.3 s
  EXPECT_EQ(shotsNear({0, 1, 0}), 2);
  EXPECT_EQ(shotsNear({20, 1, 0}), 0);
  EXPECT_EQ(shotsNear({40, 0, 0}), 0) << "no launch point, no missile";
}

class Props : public test::EnemyWorld {};

TEST_F(Props, TimersSpinsFadesAndTheSharedGroundFlag) {
  // The flag is static and outlives a world, so a value left by an earlier one has to be cleared
  // before the pad is tested.
  groundtrigger::triggered = 0;
  // Dark carries a FlashLight with no Light beside it, a pairing the scene has to run with. A and
  // B start 30 units to either side of the pad, which reaches only 5 units from its centre, so
  // neither touches it until moved.
  boot(R"({"name": "Debris", "components": [{"type": "DeadTime", "fields": {"LifeTime": 0.5}}]},
          {"name": "Spray", "components": [{"type": "waterparticletime"}]},
          {"name": "Prop", "components": [{"type": "DronePropellerRotate"}]},
          {"name": "Flash", "components": [{"type": "Light", "fields": {"intensity": 2}}, {"type": "FlashLight"}]},
          {"name": "Dark", "components": [{"type": "FlashLight"}]},
          {"name": "Pad", "position": [0, 0, 50], "components": [{"type": "BoxCollider", "fields": {"size": [10, 4, 10], "isTrigger": true}}, {"type": "groundtrigger"}]},
          {"name": "A", "position": [30, 0, 50], "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "SphereCollider"}]},
          {"name": "B", "position": [-30, 0, 50], "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}}, {"type": "SphereCollider"}]})");
  frames(24);  // 0.4 s
  EXPECT_NE(findObject("Debris"), nullptr);
  // The light loses 2 per second: from 2 it is at 1.2 after 0.4 s and would reach 0 at 1 s, which
  // is why the check at 1.1 s expects exactly 0 and nothing negative.
  EXPECT_NEAR(findObject("Flash")->getComponent<Light>()->intensity(), 2 - 2 * 0.4f, 0.02f);
  EXPECT_LT(angle(findObject("Prop")->rotation(), angleAxis(-500 * 0.4f, kForward)), 1);
  frames(12);  // 0.6 s
  EXPECT_EQ(findObject("Debris"), nullptr);
  EXPECT_NE(findObject("Spray"), nullptr);
  frames(30);  // 1.1 s
  EXPECT_EQ(findObject("Spray"), nullptr) << "1 s after its first frame";
  EXPECT_EQ(findObject("Flash")->getComponent<Light>()->intensity(), 0) << "the light's own floor";

  findObject("A")->setPosition({1, 0, 50});
  findObject("B")->setPosition({-1, 0, 50});
  frames(3);
  // Two bodies are on the pad and the value is 1: it is a flag and not a count, which is why one
  // leaving is enough to clear it.
  EXPECT_EQ(groundtrigger::triggered, 1);
  findObject("A")->setPosition({30, 0, 50});
  frames(3);
  EXPECT_EQ(groundtrigger::triggered, 0) << "the first to leave clears it although B is inside";
}

TEST_F(Props, EverythingStandsStillAtTimeScaleZero) {
  boot(playerJson({0, 20, -40}) + ", " + routeJson("R", {{0, 0, 60}, {0, 0, 300}}) + ", " +
       truck("T", {20, 0, 0}, "R") + ", " + soldier("S", {0, 0, 0}) + ", " + gun("G", {-20, 0, 0}, 0) +
       R"(, {"name": "Prop", "components": [{"type": "DronePropellerRotate"}]},
          {"name": "Flash", "components": [{"type": "Light", "fields": {"intensity": 2}}, {"type": "FlashLight"}]},
          {"name": "Debris", "components": [{"type": "DeadTime", "fields": {"LifeTime": 0.5}}]})");
  // Paused mid-game, just as a bullet falls due: nothing moves, turns, fires or times out.
  frames(13);  // 0.217 s
  time::setScale(0);
  const Vec3 truckAt = findObject("T")->position();
  const Quat soldierFacing = findObject("S")->rotation(), gunFacing = findObject("G")->rotation(),
             propFacing = findObject("Prop")->rotation();
  const float timer = on<SoldierBehaviour>("S")->timer();
  const float light = findObject("Flash")->getComponent<Light>()->intensity();
  const size_t shots = findAllWithTag("Shot").size();
  // These two seconds of frames would be ample for several bullets at 0.2 s apart and for the
  // debris, which has 0.5 s to live, so any clock that ignores the time scale shows up.
  frames(120);
  EXPECT_EQ(findObject("T")->position(), truckAt);
  EXPECT_EQ(on<SoldierBehaviour>("S")->timer(), timer);
  EXPECT_EQ(findObject("S")->rotation(), soldierFacing);
  EXPECT_EQ(findObject("G")->rotation(), gunFacing);
  EXPECT_EQ(findObject("Prop")->rotation(), propFacing);
  EXPECT_EQ(findObject("Flash")->getComponent<Light>()->intensity(), light);
  EXPECT_NE(findObject("Debris"), nullptr);
  EXPECT_EQ(findAllWithTag("Shot").size(), shots);
  // Running on for a second proves the world was only held still: the debris, 0.217 s old at the
  // pause, now passes its 0.5 s and goes.
  time::setScale(1);
  frames(60);
  EXPECT_NE(findObject("T")->position(), truckAt);
  EXPECT_GT(on<SoldierBehaviour>("S")->timer(), timer);
  EXPECT_GT(findAllWithTag("Shot").size(), shots);
  EXPECT_EQ(findObject("Debris"), nullptr);
}

}  // namespace

namespace {

// The benchmark's battle, smaller: two runs with one seed play out alike, every kind of enemy
// moves or fires, and none is lost on the way.
class Battle : public test::EnemyWorld {
 protected:
  // The scene must be on disk before the new engine loads it. The old engine is destroyed first,
  // and every Object pointer taken from its world dies with it, so callers may keep only copied
  // values across a call.
  void bootReal(const std::string& objects) {
    engine_.reset();
    test::GroundBattle::writeScene(data_.path(), objects);
    EngineConfig cfg;
    cfg.dataDir = data_.path();
    cfg.logToStderr = false;
    engine_ = std::make_unique<Engine>(cfg);
    test::wireHeadlessGame(*engine_);
    engine_->loadBuildList();
    engine_->loadFirstScene("Battle");
  }
  // The defaulted comparison goes through the places in order, so two runs are equal only if the
  // enemies are also listed in the same order and each position matches exactly, with no
  // tolerance.
  struct Outcome {
    std::vector<Vec3> places;
    size_t bullets = 0;
    bool operator==(const Outcome&) const = default;
  };
  // Leaves the engine running after the 2 s of battle, so the caller can still look up objects in
  // the world just played, until the next call replaces it.
  Outcome play(const test::GroundBattle& b) {
    bootReal(b.objects());
    frames(120);
    Outcome o;
    for (Object* e : findAllWithTag("Enemy")) o.places.push_back(e->position());
    o.bullets = findAllWithTag("bullet").size() + findAllWithTag("missile").size();
    return o;
  }
};

TEST_F(Battle, PlaysOutTheSameTwiceWithOneSeed) {
  test::GroundBattle b;
  b.soldiers = 8, b.vehicles = 10, b.aaGuns = 3, b.boats = 3, b.warships = 2;
  Outcome first = play(b);
  ASSERT_EQ(first.places.size(), size_t(b.total()));
  EXPECT_GT(first.bullets, 0u);
  // Copied before the second run, which destroys this world. The lookups after that run read the
  // second world, at the same moment of the battle.
  const Vec3 vehicle = findObject("Vehicle 0")->position();
  Outcome second = play(b);
  EXPECT_TRUE(first == second) << "bit-for-bit repeatable";
  EXPECT_EQ(findObject("Vehicle 0")->position(), vehicle);
  EXPECT_GT(distance(vehicle, {0, 0, 95}), 5) << "the first vehicle drove off its start";
  EXPECT_GT(distance(findObject("Boat 0")->position(), {0, 0.2f, 130}), 5) << "the first boat sailed";
}

// Each of the game's own armed templates, 60 units from the helicopter and facing past it, turns on
// it and fires the projectiles the helicopter's damage recognises.
TEST_F(Battle, EveryArmedTemplateFiresAtAHelicopterInRange) {
  struct Case {
    const char* templ;
    const char* turret;  // a part that turns toward the helicopter, or empty
    const char* projectile;
  };
  const Case cases[] = {
      {"enemy_soldier", "", "bullet_enemy(Clone)"},
      {"enemy_truck", "Gun", "bullet_enemy(Clone)"},
      {"enemy_tank", "Model/turret", "bullet_rocket enemy(Clone)"},
      {"enemy_aa_gun", "Model/Turret", "bullet_enemy(Clone)"},
      {"enemy_gunboat", "Model/turret", "bullet_enemy(Clone)"},
      {"enemy_destroyer", "Model/turret2", "bullet_enemy(Clone)"},
      {"enemy_turret", "Turret", "bullet_enemy(Clone)"},
      {"enemy_cargo_tank_snow", "Gun", "bullet_enemy(Clone)"},
      {"enemy_tank_desert", "Model/turret", "bullet_rocket enemy(Clone)"},
  };
  std::string objects = test::playerJson({0, 10, 0});
  std::vector<Vec3> at;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Nine enemies stand 40 degrees apart on a circle of radius 60, so neighbours are about 41
    // units from each other. That keeps the 20-unit circles used below to credit a projectile from
    // overlapping. A tenth case would bring neighbours to about 37 units and break this.
    float a = 6.2831853f * float(i) / float(std::size(cases));
    at.push_back({60 * std::sin(a), 0, 60 * std::cos(a)});
    // Every hull has a yaw of 90 degrees. The one that comes closest to facing the helicopter is
    // E7, at 280 degrees on the circle, and it is still 10 degrees off, more than the 5 that a
    // turret must turn to pass.
    objects += std::string(R"(, {"template": ")") + cases[i].templ + R"(", "name": "E)" + std::to_string(i) +
               R"(", "position": )" + vec3Json(at.back()) + R"(, "euler": [0, 90, 0]})";
  }
  bootReal(objects);
  std::vector<Quat> facing;
  // Cases without a turret get a placeholder so that the indexes stay in step with cases; it is
  // not read later.
  for (size_t i = 0; i < std::size(cases); ++i)
    facing.push_back(*cases[i].turret ? findObject("E" + std::to_string(i) + "/" + cases[i].turret)->rotation()
                                      : identityQuat());
  std::vector<int> fired(std::size(cases), 0);
  std::vector<ObjectId> seen;
  for (int f = 0; f < 7 * 60; ++f) {
    frames(1);
    for (const char* tag : {"bullet", "missile"})
      for (Object* b : findAllWithTag(tag)) {
        // A projectile is judged once, in the first frame it is seen, while it is still near the
        // gun that fired it. Later on it may fly past another enemy and would be credited to that
        // one. Ids are kept because the objects themselves may be gone by then.
        if (std::find(seen.begin(), seen.end(), b->id()) != seen.end()) continue;
        seen.push_back(b->id());
        for (size_t i = 0; i < std::size(cases); ++i)
          if (distance(b->position(), at[i]) < 20 && b->name() == cases[i].projectile) ++fired[i];
      }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_GT(fired[i], 0) << cases[i].templ << " fires " << cases[i].projectile;
    if (*cases[i].turret) {
      Object* t = findObject("E" + std::to_string(i) + "/" + cases[i].turret);
      EXPECT_GT(angle(t->rotation(), facing[i]), 5) << cases[i].templ << " turns its " << cases[i].turret;
    }
  }
}

// A destroyed turret falls silent, stops following the helicopter and is removed 6 s later.
TEST_F(Battle, ADestroyedTurretFallsSilentStopsTurningAndIsRemoved) {
  bootReal(test::playerJson({0, 10, 0}) + R"(, {"template": "enemy_turret", "name": "T", "position": [0, 0, 60]})");
  frames(90);
  // Held through a Ref because the turret is destroyed during the test: the Ref then turns false,
  // where a plain pointer would dangle.
  Ref<Object> turret(findObject("T"));
  ASSERT_TRUE(turret);
  turret->getComponent<DamageControl>()->ApplyDamage(1000);
  // The frame of the death is let through before the bullets are listed, so one fired in that same
  // frame counts as old and only later ones as a fault.
  frames(1);
  std::vector<ObjectId> before;
  for (Object* b : findAllWithTag("bullet")) before.push_back(b->id());
  const Quat facing = findObject("T/Turret")->rotation();
  // Seen from the turret at z 60 the helicopter moves about 51 degrees round and stays near, some
  // 65 units off, so a turret that still followed it would turn far more than the 0.01 allowed.
  findObject("Player")->setPosition({50, 10, 20});
  int shots = 0;
  for (int f = 0; f < 3 * 60; ++f) {
    frames(1);
    for (Object* b : findAllWithTag("bullet"))
      shots += std::find(before.begin(), before.end(), b->id()) == before.end();
  }
  EXPECT_EQ(shots, 0) << "no bullet after its death";
  EXPECT_LT(angle(findObject("T/Turret")->rotation(), facing), 0.01f) << "it no longer turns to the helicopter";
  // This makes 421 frames, 7 s since the death, past the 6 s to removal. The rotation above is
  // read at about 3 s, while the wreck can still be found by name.
  frames(4 * 60);
  EXPECT_FALSE(turret) << "removed 6 s after its death";
}

}  // namespace
