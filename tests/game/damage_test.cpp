// Damage and destruction: the relay and its registration, the destroyers' thresholds and deaths,
// soldiers, the health bar, the enemy counter, aircraft damage and projectile routing.
#include <cmath>

#include "game/damage/AircraftRelay.h"
#include "game/damage/AntiAirGunDestroyer.h"
#include "game/damage/Damage.h"
#include "game/damage/DamageControl.h"
#include "game/damage/DamageManager.h"
#include "game/damage/LeaveEnemy.h"
#include "game/damage/ManageHealth.h"
#include "game/damage/ShipDestroyer.h"
#include "game/damage/SoldierDestroyer.h"
#include "game/damage/TruckDestroyer.h"
#include "game/damage/enemyHealthBar.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/ui/AllGUI.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "game/player/MoverGuideMissile.h"
#include "game/player/MoverMYMissile.h"
#include "support/combat_world.h"
#include "support/damage_world.h"

using namespace sf;
using test::EnemyTally;
using test::HitLog;

namespace {

class Relay : public test::DamageWorld {};

// EnemyTally stands in for the manager and keeps a live count plus a total of registrations. The
// two are checked apart because a relay that registered again each frame could still leave a
// plausible count, whereas the registration total must stay at 2 after six frames.
TEST_F(Relay, CountsItsEnemyFromTheFirstFrameUntilItsObjectIsRemoved) {
  boot(R"({"name": "Truck", "components": [{"type": "DamageControl"}, {"type": "HitLog"}]},
          {"name": "Two", "components": [{"type": "DamageControl"}, {"type": "HitLog"}, {"type": "HitLog"}]})");
  EXPECT_EQ(EnemyTally::enemies, 0) << "not counted at creation";
  frames(1);
  EXPECT_EQ(EnemyTally::enemies, 2);
  frames(5);
  EXPECT_EQ(EnemyTally::registrations, 2) << "registers once";

  auto* relay = on<DamageControl>("Truck");
  relay->setEnabled(false);  // a disabled relay still forwards
  relay->ApplyDamage(7);
  EXPECT_EQ(on<HitLog>("Truck")->total, 7);
  on<DamageControl>("Two")->ApplyDamage(3);
  for (HitLog* h : findObject("Two")->getComponents<HitLog>()) EXPECT_EQ(h->total, 3) << "every receiver";

  // Truck's relay is still disabled here, so the drop from 2 to 1 shows that unregistering hangs
  // on removal and not on the enabled flag. The frame afterwards is needed because destroy takes
  // effect when the frame runs.
  destroy(findObject("Truck"));
  frames(1);
  EXPECT_EQ(EnemyTally::enemies, 1) << "a disabled relay unregisters too";
}

TEST_F(Relay, WithoutAManagerDamageStillArrivesAndAMissingReceiverIsLogged) {
  boot(R"({"name": "Truck", "components": [{"type": "DamageControl"}, {"type": "HitLog"}]},
          {"name": "Bare", "components": [{"type": "DamageControl"}]})");
  // The manager has to go before the first frame, because that is when relays register. Switched
  // off any later, it would already have counted them and the registration total below would not
  // be 0.
  findObject("GameController")->setActive(false);
  frames(2);
  on<DamageControl>("Truck")->ApplyDamage(4);
  EXPECT_EQ(on<HitLog>("Truck")->total, 4);
  on<DamageControl>("Bare")->ApplyDamage(4);
  // The log is matched by its exact text and must hold it once: Truck's hit found a HitLog and
  // Bare's did not. Changing the wording of the message breaks this check.
  EXPECT_EQ(logCount("SendMessage SetDamage has no receiver!"), 1);
  EXPECT_EQ(EnemyTally::registrations, 0);
}

// A truck, a gun and a ship with two blame points, a health bar, and listed and unlisted guns.
const char* kVehicles = R"(
  {"name": "Truck", "position": [0, 0, 30], "components": [
    {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
    {"type": "BoxCollider"}, {"type": "DamageControl"}, {"type": "enemyHealthBar"},
    {"type": "TruckDestroyer", "fields": {"blamePos": ["@Truck/P1", "@Truck/P2"], "blameParticle": "smoke",
       "destroyParticle": "boom", "beChangedRenderer": ["@Truck/Body"], "destroyedTexture": ["white"]}}],
   "children": [{"name": "P1", "position": [1, 0, 0]}, {"name": "P2", "position": [-1, 0, 0]},
                {"name": "Body", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]},
  {"name": "Gun", "position": [10, 0, 30], "components": [{"type": "DamageControl"},
    {"type": "AntiAirGunDestroyer", "fields": {"blamePos": ["@Gun/P"], "destroyParticle": "boom"}}],
   "children": [{"name": "P"}]},
  {"name": "Ship", "position": [-10, 0, 30], "components": [{"type": "DamageControl"},
    {"type": "ShipDestroyer", "fields": {"blamePos": ["@Ship/P"], "destroyParticle": "boom"}}],
   "children": [{"name": "P"}, {"name": "Deck", "children": [{"name": "Cannon"}]},
                {"name": "water_foam", "components": [{"type": "ParticleSystem", "fields": {"playOnCreate": false}}]}]})";

class Destroyers : public test::DamageWorld {};

// The truck starts at 100. A hit of 80 leaves 20, which equals the threshold and changes nothing;
// the next point leaves 19 and starts the damaged stage; one more leaves 18, which the bar shows
// without a second set of smoke.
TEST_F(Destroyers, DamagedStageStartsStrictlyBelowTheThresholdAndOnlyOnce) {
  boot(kVehicles);
  frames(1);
  auto* truck = on<TruckDestroyer>("Truck");
  auto* relay = on<DamageControl>("Truck");
  relay->ApplyDamage(80);
  EXPECT_FALSE(truck->damaged()) << "20 is not below 20";
  EXPECT_EQ(copies("Smoke"), 0);
  relay->ApplyDamage(1);
  EXPECT_TRUE(truck->damaged());
  EXPECT_EQ(copies("Smoke"), 2) << "one effect per blame point";
  // beChangedRenderer and destroyedTexture are parallel lists in the scene text, so the first
  // renderer, Body, takes the first texture.
  EXPECT_EQ(findObject("Truck/Body")->getComponent<MeshRenderer>()->material().texture->name, "white");
  EXPECT_FALSE(findObject("Truck")->getComponent<Rigidbody>()->isKinematic) << "parts go loose";
  relay->ApplyDamage(1);
  EXPECT_EQ(copies("Smoke"), 2) << "never twice";
  EXPECT_FLOAT_EQ(on<enemyHealthBar>("Truck")->shownHealth(), 18);
}

TEST_F(Destroyers, OneLethalHitRunsBothStagesAndTheEnemyDiesOnce) {
  boot(kVehicles);
  frames(1);
  auto* relay = on<DamageControl>("Truck");
  // 100 - 75 leaves 25, still above the threshold of 20, so no smoke exists before the second hit.
  // That makes both smoke copies and both explosions, one of each per blame point, the work of the
  // single hit that follows.
  relay->ApplyDamage(75);
  relay->ApplyDamage(30);  // 25 to -5: damaged stage, then death
  EXPECT_EQ(copies("Smoke"), 2);
  EXPECT_EQ(copies("Boom"), 2);
  EXPECT_FLOAT_EQ(on<enemyHealthBar>("Truck")->shownHealth(), 0);
  frames(120);  // 2 s later a hit on the wreck neither explodes it again nor delays its removal
  relay->ApplyDamage(10);
  EXPECT_EQ(copies("Boom"), 2);
  // The run is at 60 frames a second: 120 frames plus these 210 make 5.5 s after death, and the 40
  // below bring it to about 6.2 s. Had the hit at 2 s restarted the delay, the wreck would stand
  // until 8 s and the null check would fail.
  frames(3 * 60 + 30);  // 5.5 s after death
  EXPECT_NE(findObject("Truck"), nullptr);
  EXPECT_EQ(EnemyTally::enemies, 3) << "counted until removed";
  frames(40);
  EXPECT_EQ(findObject("Truck"), nullptr) << "removed 6 s after the first death";
  EXPECT_EQ(EnemyTally::enemies, 2);
}

TEST_F(Destroyers, AGunsRelayIsSwitchedOffAtDeathAndItStaysCountedFor10Seconds) {
  boot(kVehicles);
  frames(1);
  on<DamageControl>("Gun")->ApplyDamage(100);
  EXPECT_FALSE(on<DamageControl>("Gun")->enabled());
  EXPECT_EQ(copies("Boom"), 1);
  // 540 frames are 9 s, and the 70 that follow pass the 10 s mark at about 10.2 s. The enemy count
  // falls with the removal of the object and not with the switching off of its relay, which
  // happened at death.
  frames(9 * 60);
  EXPECT_EQ(EnemyTally::enemies, 3);
  frames(70);
  EXPECT_EQ(findObject("Gun"), nullptr);
  EXPECT_EQ(EnemyTally::enemies, 2);
}

// Stands in for the enemies' guns, turrets and route follower: only their names matter here.
class FakeGun : public Component {};

TEST_F(Destroyers, ASinkingShipSilencesEveryGunAboardListsSinksAndIsRemovedUnderWater) {
  boot(kVehicles);
  // The type registry is asked first because the name may already be registered by the engine's
  // own set-up. Cannon then gets the component by name, two levels below the ship and outside any
  // list in the ship's fields, so it is reached only by a search through the whole hierarchy.
  if (!engine_->types().find("ShootBullet")) engine_->types().add<FakeGun>("ShootBullet");
  findObject("Ship/Deck/Cannon")->addComponent("ShootBullet");
  frames(1);
  Object* ship = findObject("Ship");
  on<DamageControl>("Ship")->ApplyDamage(100);
  EXPECT_FALSE(findObject("Ship/Deck/Cannon")->getComponent("ShootBullet")->enabled()) << "unlisted guns too";
  EXPECT_TRUE(findObject("Ship/water_foam")->getComponent<ParticleSystem>()->isPlaying());
  ASSERT_EQ(copies("Boom"), 1);
  EXPECT_EQ(findAllWithTag("Boom")[0]->parent(), ship) << "explosions ride the hull";

  // Frames still run at time scale 0, but scaled time stands still. A descent counted per frame
  // instead of per scaled second would have moved the hull during these 30 frames.
  time::setScale(0);
  frames(30);
  EXPECT_FLOAT_EQ(ship->position().y, 0) << "paused: no sinking";
  time::setScale(1);
  frames(60);
  EXPECT_NEAR(ship->position().y, -1.5f, 0.05f);
  // Euler angles wrap at 360, so a list of 5 degrees to the other side reads as 355. Taking the
  // smaller of z and 360 - z accepts a roll either way.
  EXPECT_GT(std::min(ship->eulerAngles().z, 360 - ship->eulerAngles().z), 4) << "it lists as it sinks";
  on<DamageControl>("Ship")->ApplyDamage(50);
  EXPECT_EQ(copies("Boom"), 1) << "a sinking ship does not explode again";
  // The hull sinks about 1.5 units a second. After the first second these 6.5 s take it to roughly
  // -11, past the -10 at which it is removed; the limit is crossed after about 6.7 s in all.
  frames(6 * 60 + 30);
  EXPECT_EQ(findObject("Ship"), nullptr) << "removed once below -10";
  EXPECT_EQ(EnemyTally::enemies, 2);
}

TEST_F(Destroyers, ManageHealthCountsHitsByTheProjectilesName) {
  struct Case { int kind; const char* bullet; int hits; bool dead; };
  const Case cases[] = {
      {0, "bullet_normal", 1, false},      // 20 - 15
      {0, "bullet_normal", 2, true},       // 20 - 30
      {1, "bullet_minirocket", 1, true},   // 10 - 20
      {1, "other", 3, false},              // other names deduct nothing
      {2, "other", 1, true},               // starts at 0: any "Bullet" contact sinks it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bullet) + " kind " + std::to_string(c.kind));
    // The fixture is torn down and set up by hand so that each case gets a fresh engine, data
    // folder and set of counters. Without it, effects and objects of one case would be counted in
    // the next.
    TearDown();
    SetUp();
    // Both the file name and the later instantiate call carry the bullet's name, while the root
    // inside is called "x" in each case. The points deducted therefore follow the name the
    // projectile was instantiated by.
    data_.write(std::string("templates/") + c.bullet + ".json", std::string(R"({"root": {"name": "x", "tag": "Bullet",
      "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.2}}]}})"));
    boot(R"({"name": "Boat", "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 4]}},
              {"type": "ManageHealth", "fields": {"enemykind": )" + std::to_string(c.kind) +
         R"(, "explosionEffect": "boom", "explosionPos": ["@Boat"]}}]})");
    frames(1);
    // A bullet starts 3 units short of the boat's face at z = -2 and flies at 20 units a second,
    // so it touches well within the 30 frames. It is removed before the next one is fired, which
    // keeps one loop pass to one bullet.
    for (int i = 0; i < c.hits; ++i) {
      Object* b = instantiate(c.bullet, Vec3(0, 0, -5));
      b->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 20));
      frames(30);
      destroy(b);
      frames(1);
    }
    EXPECT_EQ(on<ManageHealth>("Boat")->dead(), c.dead);
    EXPECT_EQ(copies("Boom"), c.dead ? 1 : 0);
  }
}

class Soldiers : public test::DamageWorld {};

TEST_F(Soldiers, DieStrictlyBelowZeroOnceAndLeaveOneCorpse) {
  // The destroyer before its bar: the bar's own defaults must not overwrite what the owner hands it.
  boot(R"({"name": "S", "components": [{"type": "DamageControl"},
            {"type": "SoldierDestroyer", "fields": {"deadSoldier": ["corpse", "corpse"]}}, {"type": "enemyHealthBar"}]},
          {"name": "T", "components": [{"type": "DamageControl"}, {"type": "enemyHealthBar"},
            {"type": "SoldierDestroyer", "fields": {"deadSoldier": ["corpse", "corpse"]}}]})");
  frames(1);
  EXPECT_FLOAT_EQ(on<enemyHealthBar>("S")->shownMax(), 3) << "the owner's health reaches the bar";
  // A soldier starts at 3, so this hit leaves exactly 0. Death needs a value strictly below that,
  // and the single point dealt to S further down takes it to -1 and kills it.
  on<DamageControl>("S")->ApplyDamage(3);
  EXPECT_FALSE(on<SoldierDestroyer>("S")->dead()) << "0 is alive";
  on<DamageControl>("T")->ApplyDamage(5);
  // 3 - 5 - 5 gives -7. The object still exists until the frame ends, so the second hit reaches a
  // destroyer that is already dead; it must not leave another corpse, and the bar clamps the
  // negative value to 0.
  on<DamageControl>("T")->ApplyDamage(5);  // same frame, already dead
  EXPECT_FLOAT_EQ(on<enemyHealthBar>("T")->shownHealth(), 0) << "-7 shows as 0";
  // deadSoldier lists two entries, yet one death leaves one copy: the list offers alternatives and
  // is not spawned in full.
  EXPECT_EQ(copies("Corpse"), 1);
  frames(1);
  EXPECT_EQ(findObject("T"), nullptr);
  on<DamageControl>("S")->ApplyDamage(1);
  frames(1);
  EXPECT_EQ(findObject("S"), nullptr);
  EXPECT_EQ(copies("Corpse"), 2);
  frames(5 * 60 + 5);
  EXPECT_EQ(copies("Corpse"), 0) << "corpses last 5 s";
}

// An enemy ahead of the camera; `extra` adds objects (a wall between them).
class HealthBar : public test::DamageWorld {
 protected:
  // Builds a scene with one enemy of health 50 at the given place. The extra text is pasted
  // straight after that object in the list, so it must begin with a comma, as the wall case does.
  // No relay is needed because the tests talk to the bar directly.
  void place(Vec3 at, const std::string& extra = "") {
    boot(R"({"name": "E", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
         std::to_string(at.z) + R"(], "components": [
              {"type": "TruckDestroyer", "fields": {"health": 50}}, {"type": "enemyHealthBar"}]})" + extra);
  }
  bool shown() { return on<enemyHealthBar>("E")->showing(); }
};

TEST_F(HealthBar, ShowsOnlyForANearEnemyInClearSightUnderTheCrosshair) {
  struct Case { Vec3 at; const char* extra; bool shown; const char* why; };
  // The distances sit just either side of each limit: 399 and 401 around the far limit of 400, and
  // 0.5 inside the near limit of 0.8. The wall stands at 30, halfway to an enemy at 60 that would
  // otherwise be shown.
  const Case cases[] = {
      {{0, 0, 399}, "", true, "399 units ahead"},
      {{0, 0, 401}, "", false, "beyond 400"},
      {{0, 0, -30}, "", false, "behind the camera"},
      {{0, 0, 0.5f}, "", false, "less than 0.8 in front"},
      {{0, 0, 60}, R"(, {"name": "Wall", "position": [0, 0, 30], "components": [{"type": "BoxCollider", "fields": {"size": [50, 50, 1]}}]})",
       false, "behind a wall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TearDown();
    SetUp();
    place(c.at, c.extra);
    // Three frames are run and checked before the deciding fourth, since the bar holds itself back
    // at the start. Asserting the final answer any earlier would fail the visible case and pass
    // the others for the wrong reason.
    frames(3);
    EXPECT_FALSE(shown()) << "the first three frames never show it";
    frames(1);
    EXPECT_EQ(shown(), c.shown);
  }
}

TEST_F(HealthBar, AimBoxFillWidthPauseAndMissingCamera) {
  place({0, 0, 100});
  frames(4);
  ASSERT_TRUE(shown());
  auto* bar = on<enemyHealthBar>("E");
  EXPECT_FLOAT_EQ(bar->shownMax(), 50) << "the owner's health, whatever the creation order";
  bar->RecvHealthVal(25);
  // Half of the maximum, 25 of 50, fills 15 units, so a full bar is 30 wide.
  EXPECT_FLOAT_EQ(bar->fillWidth(), 15);
  // A maximum of 0 would make the fill ratio a division by zero. The bar has to settle on 0 width,
  // since a NaN would carry on into the drawing.
  bar->InitHealth(0);
  EXPECT_FLOAT_EQ(bar->fillWidth(), 0) << "an empty bar, not NaN";
  time::setScale(0);
  frames(1);
  EXPECT_FALSE(shown()) << "paused";
  time::setScale(1);
  frames(1);
  EXPECT_TRUE(shown()) << "the start-up count is not repeated";
  destroy(findObject("Main Camera"));
  frames(2);
  EXPECT_FALSE(shown()) << "no camera, no bar";
}

class Counter : public test::DamageWorld {};

TEST_F(Counter, ShowsTheRemainingEnemiesAndClearsOnlyOnceStarted) {
  boot(R"({"name": "Count", "components": [{"type": "UiText"},
            {"type": "LeaveEnemy", "fields": {"LevelEnemyCount": "@Count", "subcontrols": "@Controls"}}]},
          {"name": "Controls"},
          {"name": "Boat", "tag": "Enemy"}, {"name": "Jet", "tag": "AirEnemy"},
          {"name": "Parked", "tag": "Enemy", "active": false})");
  frames(1);
  auto* counter = on<LeaveEnemy>("Count");
  EXPECT_EQ(on<UiText>("Count")->text, "  2") << "inactive enemies are not counted";
  destroy(findObject("Boat"));
  destroy(findObject("Jet"));
  // The display is given 90 frames, 1.5 s, to catch up with the removals. Nothing is left to fight
  // by then, which is what makes the next check meaningful: an empty scene alone does not clear
  // the mission.
  frames(90);
  EXPECT_EQ(on<UiText>("Count")->text, "  0");
  EXPECT_FALSE(counter->cleared()) << "not before the mission has started";
  counter->StartGame();
  frames(1);
  EXPECT_TRUE(counter->cleared());
  EXPECT_EQ(findObject("Controls"), nullptr) << "the in-mission controls are hidden";
}

TEST_F(Counter, AWreckNosesDownTowardSixtyDegreesWhileFlyingOn) {
  // The wreck begins pitched at 30 so that a restart from 0 can be told from carrying on. The yaw
  // of 90 turns its nose along +x, which is why the distance flown is read from x below.
  boot(R"({"name": "Wreck", "euler": [30, 90, 0], "components": [{"type": "wwenemydead"}]})");
  Object* w = findObject("Wreck");
  frames(1);
  EXPECT_LT(w->eulerAngles().x, 1) << "the pitch restarts from 0";
  EXPECT_NEAR(w->eulerAngles().y, 90, 1e-3);
  frames(599);
  // Each frame closes 0.5/60 of the gap to 60 degrees, so after n steps the remainder is 60 * (1 -
  // 1/120)^n. For 599 steps that leaves about 0.4, a pitch near 59.6.
  EXPECT_NEAR(w->eulerAngles().x, 60 * (1 - std::pow(1 - 0.5f / 60, 599.0f)), 0.5);
  // The 100 is a lower bound: 10 s at 20 units a second covers 200 units of path, and at 60
  // degrees half of that is horizontal. The pitch stays below 60 throughout, so the real distance
  // is greater.
  EXPECT_GT(w->position().x, 100) << "20 units a second along its nose";
  time::setScale(0);
  Vec3 at = w->position();
  frames(30);
  EXPECT_EQ(w->position(), at) << "paused: it stands still";
}

class Aircraft : public test::DamageWorld {
 protected:
  // Starts a jet with a sea and a hill to crash into, and takes the name of the wreck template as
  // its argument. The tests pick out the entries of paticle by tag: splash for water, boom for
  // terrain, spark for a hit. The frame is run first so that the components have started.
  void bootJet(const std::string& effect = "wreck_body") {
    boot(R"({"name": "Jet", "tag": "AirEnemy", "position": [0, 50, 40], "components": [
              {"type": "Rigidbody", "fields": {"useGravity": false}},
              {"type": "DamageManager", "fields": {"Effect": ")" + effect + R"(", "HitSound": ["hit"],
                 "paticle": ["splash", "boom", "smoke", "", "spark"]}}, {"type": "enemyHealthBar"}],
             "children": [{"name": "f16a", "components": [{"type": "BoxCollider"}]}]},
            {"name": "Sea", "tag": "water"}, {"name": "Hill", "tag": "Terrain"})");
    frames(1);
    jet = on<DamageManager>("Jet");
  }
  // Set again by each bootJet call. It dangles once the jet has been removed, so a test must not
  // use it after running the frame that follows a lethal hit.
  DamageManager* jet = nullptr;
};

TEST_F(Aircraft, HitPointsSparksWreckKeepsTheVelocityAndOnlyOneWreck) {
  bootJet();
  EXPECT_FLOAT_EQ(on<enemyHealthBar>("Jet")->shownMax(), 100);
  findObject("Jet")->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 30));
  frames(1);
  jet->ApplyDamage(0, nullptr);
  EXPECT_EQ(copies("Spark"), 1) << "a hit of 0 still sparks";
  jet->ApplyDamage(60, nullptr);
  jet->ApplyDamage(39, nullptr);
  EXPECT_EQ(copies("Wreck"), 0) << "99 points do not kill";
  jet->ApplyDamage(1, nullptr);
  // The damage runs 0, 60, 99, 100, so the jet is already dead when this arrives. It is still in
  // the scene, because removal waits for the frame, and a missing dead check would spawn a second
  // wreck. The same delay lets the wreck's position be compared with the jet's below.
  jet->ApplyDamage(50, nullptr);  // a second lethal hit in the same frame
  ASSERT_EQ(copies("Wreck"), 1);
  Object* wreck = findAllWithTag("Wreck")[0];
  EXPECT_NEAR(distance(wreck->position(), findObject("Jet")->position()), 0, 1e-3);
  EXPECT_NEAR(wreck->getComponent<Rigidbody>()->velocity().z, 30, 0.5);
  EXPECT_EQ(copies("Splash") + copies("Boom"), 0);
  frames(1);
  EXPECT_EQ(findObject("Jet"), nullptr);
  frames(2 * 60);
  EXPECT_EQ(copies("Spark"), 0) << "sparks last 2 s";
}

TEST_F(Aircraft, CrashesAndTheRaisedCarrierWreck) {
  struct Case { const char* killer; const char* effect; const char* expect; float rise; };
  const Case cases[] = {{"Sea", "wreck_body", "Splash", 0}, {"Hill", "wreck_body", "Boom", 0},
                        {nullptr, "f16a_Dead_off", "Wreck", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    TearDown();
    SetUp();
    // This effect name has no template in the shared data, so the case supplies one, tagged Wreck
    // like the other so that the same count finds it.
    data_.write("templates/f16a_Dead_off.json", R"({"root": {"name": "f16a_Dead_off", "tag": "Wreck"}})");
    bootJet(c.effect);
    // The second argument, the object struck, decides the ending by its tag: water gives the
    // splash, Terrain the explosion, and null means shot down, which leaves a wreck. For the
    // raised one, the jet's height of 50 plus 2 gives the expected 52.
    jet->ApplyDamage(100, c.killer ? findObject(c.killer) : nullptr);
    EXPECT_EQ(copies(c.expect), 1);
    if (c.rise > 0) EXPECT_NEAR(findAllWithTag("Wreck")[0]->position().y, 52, 1e-3);
    else EXPECT_EQ(copies("Wreck"), 0) << "a crash leaves no wreck";
  }
}

// An aircraft's relay counts it from its first frame and uncounts it once, however it leaves.
TEST_F(Aircraft, TheRelayCountsTheAircraftUntilItIsShotDownOrRemovedAndUncountsItOnce) {
  enum class Leaves { ShotDownTwiceInOneFrame, DestroyedWithoutDeath, RelayTakenOff, BeforeItsFirstFrame };
  for (Leaves how : {Leaves::ShotDownTwiceInOneFrame, Leaves::DestroyedWithoutDeath, Leaves::RelayTakenOff,
                     Leaves::BeforeItsFirstFrame}) {
    SCOPED_TRACE(int(how));
    TearDown();
    SetUp();
    boot(R"({"name": "Jet", "tag": "AirEnemy", "components": [{"type": "AircraftRelay"},
              {"type": "DamageManager", "fields": {"Effect": "wreck_body"}}]},
            {"name": "Other", "tag": "AirEnemy", "components": [{"type": "AircraftRelay"}]})");
    Object* jet = findObject("Jet");
    if (how == Leaves::BeforeItsFirstFrame) {
      // Removed before a frame has run, the relay may not have registered yet. An uncount without
      // a matching count would pull the total below the one aircraft that remains.
      destroy(jet);
      frames(3);
      EXPECT_EQ(EnemyTally::enemies, 1) << "gone before it flew: the count is as if it never was";
      continue;
    }
    frames(3);
    ASSERT_EQ(EnemyTally::enemies, 2);
    EXPECT_EQ(EnemyTally::registrations, 2) << "counted once";
    EXPECT_NE(jet->getComponent<AircraftRelay>()->countedWith(), nullptr);
    switch (how) {
      case Leaves::ShotDownTwiceInOneFrame:
        jet->getComponent<DamageManager>()->ApplyDamage(100, nullptr);
        jet->getComponent<DamageManager>()->ApplyDamage(100, nullptr);
        break;
      case Leaves::DestroyedWithoutDeath: destroy(jet); break;
      // Only the component goes here; the jet itself flies on. The relay must therefore uncount on
      // its own removal and not rely on its object being destroyed.
      case Leaves::RelayTakenOff: destroy(jet->getComponent<AircraftRelay>()); break;
      case Leaves::BeforeItsFirstFrame: break;
    }
    frames(1);
    EXPECT_EQ(EnemyTally::enemies, 1);
    // A second more gives a late repeat the chance to show: a second uncount would drop the total
    // to 0, and a new registration would raise the other counter to 3.
    frames(60);
    EXPECT_EQ(EnemyTally::enemies, 1) << "uncounted once, the other still counted";
    EXPECT_EQ(EnemyTally::registrations, 2) << "not counted again";
    EXPECT_EQ(copies("Wreck"), how == Leaves::ShotDownTwiceInOneFrame ? 1 : 0);
  }
}

// Projectiles flying into targets named for the routing.
class Routing : public test::DamageWorld {
 protected:
  // The base set-up has to come first because it provides the data folder the template is written
  // to. The template in turn must exist before fire asks for it.
  void SetUp() override {
    DamageWorld::SetUp();
    data_.write("templates/shot.json", R"({"root": {"name": "shot", "tag": "Shot", "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.3}},
      {"type": "Damage", "fields": {"Damage": 10, "Effect": "boom", "waterEffecet": "splash"}}]}})");
  }
  // The fields are changed after creation but before a frame runs, which is early enough for the
  // projectile to use them. The default is a plain shot; a radius matters to the tests only
  // together with the explosive flag.
  Object* fire(Vec3 from, Vec3 velocity, bool explosive = false, float radius = 20) {
    Object* s = instantiate("shot", from);
    auto* d = s->getComponent<Damage>();
    d->Explosive = explosive;
    d->ExplosionRadius = radius;
    s->getComponent<Rigidbody>()->setVelocity(velocity);
    return s;
  }
  // The targets stand in lanes 20 units apart along x, so that a shot meets one of them. Colliders
  // sit on named children where the name steers the routing. The player's mass is only 0.01, so
  // even a faint push from a blast would show in its velocity.
  const char* kTargets = R"(
    {"name": "Boat", "position": [0, 0, 20], "components": [{"type": "DamageControl"}, {"type": "HitLog"},
        {"type": "Rigidbody", "fields": {"useGravity": false, "mass": 10}}],
     "children": [{"name": "PatrolBoat", "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 2]}}]},
                  {"name": "Destroyer", "position": [0, 0, 4], "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 2]}}]}]},
    {"name": "Truck", "position": [20, 0, 20], "components": [{"type": "DamageControl"}, {"type": "HitLog"},
        {"type": "BoxCollider", "fields": {"size": [4, 4, 4]}}]},
    {"name": "Orphan", "position": [-20, 0, 20], "children": [{"name": "PatrolBoat", "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 4, 4]}}]}]},
    {"name": "Jet", "position": [40, 0, 20], "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "DamageManager", "fields": {"HP": 100}}],
     "children": [{"name": "Drone", "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 4]}}]}]},
    {"name": "Heli", "tag": "Player", "position": [0, 6, 17], "components": [{"type": "Rigidbody", "fields": {"useGravity": false, "mass": 0.01}},
        {"type": "BoxCollider"}]},
    {"name": "Sea", "tag": "water", "position": [0, -50, 0], "components": [{"type": "BoxCollider", "fields": {"size": [500, 2, 500]}}]})";
  int hits(const char* o) { return on<HitLog>(o)->total; }
};

TEST_F(Routing, DirectHitsFindTheReceiverByTheCollidersName) {
  boot(kTargets);
  frames(1);
  fire({0, 0, 10}, {0, 0, 40});     // hull "PatrolBoat": the parent's relay
  fire({20, 0, 10}, {0, 0, 40});    // any other name: the struck object's relay
  fire({-20, 0, 10}, {0, 0, 40});   // a hull whose parent has no relay: nothing
  fire({40, 0, 10}, {0, 0, 40});    // aircraft name: the body's DamageManager
  // The top of the sea box lies at y = -49. At 60 units a second the shot needs about 0.8 s to
  // reach it, which is why the run lasts a full second although the other shots land far sooner.
  fire({60, 0, 0}, {0, -60, 0});    // the sea: a splash
  frames(60);
  EXPECT_EQ(hits("Boat"), 10);
  EXPECT_EQ(hits("Truck"), 10);
  EXPECT_EQ(on<DamageManager>("Jet")->HP, 90);
  EXPECT_EQ(copies("Boom"), 4) << "a hit effect wherever a shot ended, water aside";
  EXPECT_EQ(copies("Splash"), 1);
  EXPECT_EQ(copies("Shot"), 0);
}

TEST_F(Routing, AreaDamageCountsEveryColliderInTheRadiusAndPushes) {
  boot(kTargets);
  frames(1);
  // The shot bursts on the front hull at about z = 18.7. The second hull's face, at 23, is well
  // inside the radius of 8, so the boat takes 10 twice, while the truck is some 18 units away. The
  // player, roughly 6 units off, is in range and is spared for being the player.
  fire({0, 0, 17}, {0, 0, 40}, true, 8);  // reaches both hull colliders of the boat
  frames(30);
  EXPECT_EQ(hits("Boat"), 20) << "once per collider, none direct";
  EXPECT_EQ(hits("Truck"), 0);
  EXPECT_GT(findObject("Boat")->getComponent<Rigidbody>()->velocity().y, 0.5f) << "the blast lifts it";
  EXPECT_FLOAT_EQ(glm::length(findObject("Heli")->getComponent<Rigidbody>()->velocity()), 0) << "never the player";
}

TEST_F(Routing, TheShooterAndSameTaggedObjectsAreNotHit) {
  boot(std::string(kTargets) + R"(, {"name": "Friend", "tag": "Shot", "position": [0, 30, 10],
      "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 1]}}]})");
  frames(1);
  Object* s = fire({20, 0, 10}, {0, 0, 40});
  s->getComponent<Damage>()->Owner = findObject("Truck");  // handed over after creation, as launchers do
  Object* f = fire({0, 30, 5}, {0, 0, 40});
  frames(30);
  EXPECT_EQ(hits("Truck"), 0) << "the shooter is never hit";
  EXPECT_GT(s->position().z, 23) << "it flew through";
  EXPECT_FALSE(f->getComponent<Damage>()->ended()) << "a contact with the same tag is ignored";
  frames(5 * 60);
  // Friend carries the tag Shot too, so the count of 1 is that standing target. Both real shots
  // are gone after 5.5 s in all.
  EXPECT_EQ(copies("Shot"), 1) << "every projectile goes within 5 s (the friend stays)";
}

TEST_F(Routing, AContactAndTheFuseInOneFrameDamageOnce) {
  boot(kTargets);
  frames(1, 0.02);
  // The truck's face is at z = 18 and the shot's radius is 0.3, so it already overlaps by 0.2.
  // With a fuse of 0.001 s inside a step of 0.02, contact and timeout fall in the same frame, and
  // only the first to act may deal the 10 points.
  Object* s = fire({20, 0, 17.9f}, {0, 0, 40});  // touching the truck in the first step
  s->getComponent<Damage>()->TimeActive = 0.001f;
  frames(1, 0.02);
  EXPECT_EQ(hits("Truck"), 10);
  EXPECT_EQ(copies("Boom"), 1);
}

TEST_F(Routing, RandomFuseFallsBetweenHalfAndAllOfTheTime) {
  // The template has no collider or body, so nothing but the fuse can end these. A time of 4 must
  // give fuses from 2 to 4 s: at about 1.95 s all twenty are still there, and by about 4.05 s none
  // is.
  data_.write("templates/fused.json", R"({"root": {"name": "fused", "tag": "Shot", "components": [
    {"type": "Damage", "fields": {"Effect": "boom", "TimeActive": 4, "RandomTimeActive": true}}]}})");
  boot("");
  for (int i = 0; i < 20; ++i) instantiate("fused", {float(i) * 3, 100, 0});
  frames(int(1.95 * 60));
  EXPECT_EQ(copies("Shot"), 20);
  frames(int(2.1 * 60));
  EXPECT_EQ(copies("Shot"), 0);
  EXPECT_EQ(copies("Boom"), 20) << "a fuse shows the hit effect";
}

}  // namespace

namespace {

// The real "Sea" mission: rockets fired at a gunboat sink it and the remaining-enemy display falls.
class SeaMission : public test::GameFixture {};

TEST_F(SeaMission, RocketsSinkAGunboatAndTheEnemyCountFalls) {
  GlobalEngine::currentScene = 1;  // easy: the gunboat's own health
  startRealGame();
  engine_->loadFirstScene("Sea");
  frames(1);
  closeObjectivePanel();
  frames(70);
  auto count = [] { return findObject("Mission/Enemy Count/Count")->getComponent<UiText>()->text; };
  const size_t enemies = findAllWithTag("Enemy").size() + findAllWithTag("AirEnemy").size();
  ASSERT_GT(enemies, 1u);
  ASSERT_EQ(count(), "  " + std::to_string(enemies));
  Object* boat = findObject("Gunboat 1");
  ASSERT_NE(boat, nullptr);
  // The reference turns false once the object is removed, while the plain pointer would dangle.
  // The loop and the assertion after it test the reference before the pointer is used.
  Ref<Object> ref(boat);
  Vec3 target = boat->position() + Vec3(0, 1, 0);
  for (int salvo = 0; salvo < 3 && ref; ++salvo) {
    target = boat->position() + Vec3(0, 1, 0);  // it comes for the helicopter meanwhile
    for (float side : {-1.0f, 1.0f}) {
      // Each salvo is a pair, 2 units to either side, 8 above and 40 back, aimed at a point 1 unit
      // above the boat's origin. At most six rockets fly, and the half second between salvos gives
      // each pair time to arrive.
      Vec3 from = target + Vec3(side * 2, 8, -40);
      instantiate("bullet_minirocket", from, lookRotation(target - from, kUp));
    }
    frames(30);
  }
  ASSERT_TRUE(ref);
  auto* ship = boat->getComponent<ShipDestroyer>();
  EXPECT_TRUE(ship->dead()) << "health left " << ship->health;
  EXPECT_GT(findAllWithTag("Particle").size(), 0u) << "fire, explosions and debris";
  frames(10 * 60);
  EXPECT_FALSE(ref) << "sunk below the water and removed";
  frames(70);
  EXPECT_EQ(count(), "  " + std::to_string(enemies - 1));
}

TEST_F(SeaMission, AnEnemyRocketHomesOnThePlayerAndBurstsOnIt) {
  startRealGame();
  engine_->loadFirstScene("Sea");
  frames(1);
  closeObjectivePanel();
  frames(2);
  Object* player = findObject("Player");
  // Launched off to the side and pointing past the helicopter: it has to turn in.
  Vec3 from = player->position() + player->forward() * 90.0f + player->right() * 25.0f;
  Ref<Object> rocket(instantiate("bullet_rocket enemy", from, lookRotation(-player->forward(), kUp)));
  ASSERT_TRUE(rocket);
  EXPECT_EQ(rocket->getComponent<MoverGuideMissile>()->Target.get(), player);
  float nearest = 1e9f;
  for (int i = 0; i < 4 * 60 && rocket; ++i) {
    // Measured before the frame runs, since the rocket may be gone afterwards. The value is used
    // only in the failure message.
    nearest = std::min(nearest, distance(rocket->position(), player->position()));
    frames(1);
  }
  EXPECT_FALSE(rocket) << "it burst on the helicopter, closest " << nearest;
  Object* blast = findObject("fx_rocket_blast(Clone)");
  ASSERT_NE(blast, nullptr);
  EXPECT_LT(distance(blast->position(), player->position()), 6);
}

TEST_F(SeaMission, GuidedMissilesDestroyEveryEnemyAndTheManagersCountReachesZero) {
  startRealGame();
  engine_->types().add<EnemyTally>("EnemyTally").method("RegisteredEnemies", &EnemyTally::RegisteredEnemies)
      .method("UnRegisterEnemies", &EnemyTally::UnRegisterEnemies);
  // This fixture is not the damage one and the count is static, so a value left by an earlier test
  // has to be cleared here.
  EnemyTally::enemies = 0;
  engine_->loadFirstScene("Sea");
  // The tally joins the scene's own manager on the same object, so both hear the registration
  // messages. It has to be there before the first frame, when the relays register.
  findWithTag("GameController")->addComponent("EnemyTally");
  frames(1);
  closeObjectivePanel();
  frames(2);
  EXPECT_EQ(EnemyTally::enemies, int(findAllWithTag("Enemy").size() + findAllWithTag("AirEnemy").size()))
      << "every enemy of the scene registers";
  for (int round = 0; round < 40; ++round) {
    std::vector<Object*> left = findAllWithTag("Enemy");
    for (Object* o : findAllWithTag("AirEnemy")) left.push_back(o);
    bool any = false;
    for (Object* e : left) {
      // A sinking ship keeps its tag until it is removed, so without this skip it would draw
      // missiles each round and the loop would not end early. Enemies that have no ShipDestroyer
      // stay targets for as long as they exist.
      if (auto* ship = e->getComponent<ShipDestroyer>(); ship && ship->dead()) continue;  // sinking
      any = true;
      Vec3 from = e->position() + Vec3(0, 12, -40);
      Object* m = instantiate("missile_guided", from, lookRotation(e->position() - from, kUp));
      m->getComponent<MoverMYMissile>()->Target = e;
    }
    if (!any) break;
    frames(60);
  }
  // The loop stops when just sinking hulls remain, or after 40 rounds. The 12 s leave time for
  // those hulls to go under and be removed, which is what brings the counts to 0.
  frames(12 * 60);
  EXPECT_TRUE(findAllWithTag("Enemy").empty());
  EXPECT_TRUE(findAllWithTag("AirEnemy").empty());
  EXPECT_EQ(EnemyTally::enemies, 0) << "the manager's count reaches 0";
  EXPECT_EQ(findObject("Mission/Enemy Count/Count")->getComponent<UiText>()->text, "  0");
  auto* gui = findObject("UI Root")->getComponent<AllGUI>();
  EXPECT_TRUE(gui->missionOver()) << "the scene's own manager cleared the mission";
  EXPECT_EQ(gui->currentState, AllGUI::GameState::Complete);
}

}  // namespace

namespace {

// The benchmarks' combat world: one bomb over the crates damages each crate once and lifts them.
class CombatWorldTest : public test::GameFixture {};

TEST_F(CombatWorldTest, OneBombDamagesAndPushesEveryCrateInItsRadius) {
  test::CombatWorld world;
  world.columns = 5;
  world.rows = 2;
  world.bombRadius = 6;
  world.write(data_.path());
  startGame();
  engine_->loadFirstScene("Combat");
  frames(2, 0.02);
  Object* bomb = instantiate("bomb", {-6, 1, 0});
  bomb->getComponent<Damage>()->Active();
  frames(1, 0.02);
  int damaged = 0, lifted = 0;
  for (TruckDestroyer* t : findAllOfType<TruckDestroyer>()) {
    // Crates start with a million points so that none can die, and the bomb takes 1. Floats this
    // size still hold whole numbers exactly, so comparing with 0 and 1 is sound.
    float lost = 1e6f - t->health;
    EXPECT_TRUE(lost == 0 || lost == 1) << "at most one hit per collider";
    damaged += lost > 0;
    lifted += t->getComponent<Rigidbody>()->velocity().y > 0.1f;
    // Clamping the bomb's position to the crate's unit box gives the closest point of that box. A
    // crate whose centre is 6.3 away can still be hit when its near face lies inside the radius of
    // 6, so centre distance would predict too few.
    Vec3 nearest = glm::clamp(Vec3(-6, 1, 0), t->object().position() - 0.5f, t->object().position() + 0.5f);
    EXPECT_EQ(lost > 0, distance(nearest, Vec3(-6, 1, 0)) < 6) << "the crates whose box reaches into the sphere";
  }
  EXPECT_EQ(damaged, 6);
  EXPECT_EQ(lifted, damaged);
}

}  // namespace
