// Projectile movers: homing missiles (cone, seeker, fuse, the enemies' target), unguided bullets and
// rockets, and the explosion effects' push and debris.
#include "game/damage/Damage.h"
#include "game/damage/Explosion.h"
#include "game/damage/ExplosionObject.h"
#include "game/damage/MoverBullet.h"
#include "game/damage/MoverMissile.h"
#include "game/player/MoverGuideMissile.h"
#include "game/player/MoverMYMissile.h"
#include "platform/physics.h"
#include "support/damage_world.h"

using namespace sf;

namespace {

// Exercises the projectile movers and explosion components by running them in a small simulated
// world and checking positions, headings, velocities and object counts. SetUp writes the
// projectile templates, a test boots a scene from a JSON object list, and launch creates a
// projectile and returns its mover. Tests then overwrite the mover's public fields before stepping
// frames, so those values take effect only where the mover reads the field while running, not at
// creation. Timing checks depend on the exact number of frames stepped since launch.
class Movers : public test::DamageWorld {
 protected:
  // The base fixture is set up first, then the templates are written, so they exist before any
  // test boots a scene or launches from them.
  void SetUp() override {
    DamageWorld::SetUp();
    // A quiet missile: no noise, a slow push, the fuse far away unless a test sets it.
    for (const char* mover : {"MoverMYMissile", "MoverGuideMissile", "MoverMissile"})
      data_.write(std::string("templates/") + mover + ".json", std::string(R"({"root": {"name": "m", "tag": "missile", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": ")") + mover + R"(", "fields": {
          "Noise": [0, 0, 0], "LifeTime": 30, "Speed": 100, "SpeedMax": 100}},
        {"type": "Damage", "fields": {"Effect": "boom"}}]}})");
    // Has no Damage component, unlike the templates above, so it takes the path where a missile's
    // time runs out with nothing to detonate.
    data_.write("templates/bare_missile.json", R"({"root": {"name": "bare", "tag": "missile", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "MoverMissile", "fields": {"Noise": [0, 0, 0]}}]}})");
    data_.write("templates/bullet_now.json", R"({"root": {"name": "b", "tag": "bullet", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "MoverBullet"}]}})");
    data_.write("templates/bullet.json", R"({"root": {"name": "b", "tag": "bullet", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "MoverBullet", "fields": {"Lifetime": 10}}]}})");
  }
  // Gives nullptr both when the template cannot be instantiated and when the new object lacks a T.
  template <class T>
  T* launch(const char* tmpl, Vec3 at = {0, 0, 0}) {
    Object* o = instantiate(tmpl, at);
    return o ? o->getComponent<T>() : nullptr;
  }
};

TEST_F(Movers, AGuidedMissileTurnsToItsTargetAndDropsItBehind) {
  boot(R"({"name": "T", "tag": "Target", "position": [30, 0, 60]})");
  auto* m = launch<MoverMYMissile>("MoverMYMissile");
  m->Target = findObject("T");
  frames(30);
  // The target sits at height 0, so the 2 here is the aim offset above it.
  Vec3 want = normalize(Vec3(30, 2, 60) - m->object().position());
  EXPECT_GT(dot(m->object().forward(), want), 0.95f) << "homed toward 2 units above the target";
  // Twenty units straight behind the nose, whatever heading the missile has reached by now.
  findObject("T")->setPosition(m->object().position() - m->object().forward() * 20.0f);
  frames(1);
  EXPECT_FALSE(m->Target) << "behind the missile: lost";
  // Dead ahead again, where a missile that could reacquire would have every chance to do so.
  findObject("T")->setPosition(m->object().position() + m->object().forward() * 20.0f);
  frames(60);
  EXPECT_FALSE(m->Target) << "not a seeker: it never homes again";
}

TEST_F(Movers, ASeekerTakesTheNearestInTheConeAfterItsDelay) {
  // Beside is about 30.02 units away and Near about 30.07, so distance alone would pick Beside.
  // Only the cone rules it out, since it lies almost square to the nose.
  boot(R"({"name": "Far", "tag": "Enemy", "position": [0, 0, 50]},
          {"name": "Near", "tag": "AirEnemy", "position": [2, 0, 30]},
          {"name": "TooFar", "tag": "Enemy", "position": [0, 0, 75]},
          {"name": "Beside", "tag": "Enemy", "position": [30, 0, 1]})");
  auto* m = launch<MoverMYMissile>("MoverMYMissile");
  m->Seeker = true;
  // Without thrust the missile stays at the origin, so the distances in the scene hold for the
  // whole test.
  m->Speed = m->SpeedMax = 0;
  m->TargetTag = {"Enemy", "AirEnemy"};
  frames(41);
  EXPECT_FALSE(m->Target) << "no search in the first 41 frames";
  frames(1);
  ASSERT_TRUE(m->Target);
  EXPECT_EQ(m->Target->name(), "Near");
  destroy(findObject("Near"));
  // TooFar and Beside still carry searched tags, so an empty target afterwards checks the range
  // and the cone together.
  destroy(findObject("Far"));
  frames(3);
  EXPECT_FALSE(m->Target) << "a destroyed target is lost; 75 units is beyond the lock range";
}

TEST_F(Movers, FusesAndTheEnemiesTarget) {
  boot("");
  // The fuse runs half a second short of LifeTime, as the rocket below shows with 5 giving 4.5 s.
  // For 0.4 that moment is already past at launch.
  auto* quick = launch<MoverMYMissile>("MoverMYMissile");
  quick->LifeTime = 0.4f;
  frames(1);
  EXPECT_EQ(copies("Boom"), 1) << "a 0.4 s missile explodes in its first frame";
  EXPECT_FALSE(launch<MoverGuideMissile>("MoverGuideMissile")->Target) << "no \"Player\": no target";
  Object* p = createObject("Player");
  EXPECT_EQ(launch<MoverGuideMissile>("MoverGuideMissile")->Target.get(), p);

  auto* rocket = launch<MoverMissile>("MoverMissile", {0, 50, 0});
  rocket->LifeTime = 5;  // created with 30; the fuse reads the field
  launch<MoverMissile>("bare_missile", {10, 50, 0});
  // About 267 frames, just short of the 4.5 s fuse. The 6 that follow cross it at about 4.55 s,
  // and the last 40 reach about 5.2 s, past the bare missile's removal.
  frames(int(4.45 * 60));
  EXPECT_EQ(copies("Boom"), 0) << "the first missile's effect has had its 3 s";
  frames(6);
  EXPECT_EQ(copies("Boom"), 1) << "the rocket explodes 4.5 s after creation";
  EXPECT_NE(findObject("bare_missile(Clone)"), nullptr);
  frames(40);
  EXPECT_EQ(findObject("bare_missile(Clone)"), nullptr) << "without damage it is removed at 5 s";
}

TEST_F(Movers, BulletsPushAlongTheNoseOrFaceTheirFlight) {
  boot("");
  // These three use the template with Lifetime 10, so they outlast the test and are still there
  // for the final count.
  auto* pushed = launch<MoverBullet>("bullet");
  pushed->RigidbodyProjectile = true;
  pushed->Speed = 10;
  pushed->SpeedMax = 30;
  pushed->SpeedMult = 2;
  auto* ballistic = launch<MoverBullet>("bullet", {20, 0, 0});
  auto* still = launch<MoverBullet>("bullet", {40, 0, 0});
  still->object().setEulerAngles({0, 30, 0});
  ballistic->object().getComponent<Rigidbody>()->setVelocity({10, 0, 0});
  // Frames of 0.02 s match the physics step, so a frame count here is a step count.
  frames(3, 0.02);
  EXPECT_FLOAT_EQ(pushed->Speed, 22) << "+4 per physics step";
  // Speed goes 10, 14, 18 over the three pushes and is raised after each, ending at 22. The
  // velocity expected is the last push alone, 18 x 0.02 = 0.36, not the sum of all three, which
  // would be 0.84.
  EXPECT_NEAR(pushed->object().getComponent<Rigidbody>()->velocity().z, 18 * 0.02f, 1e-4);
  frames(5, 0.02);
  // Two more steps take 22 through 26 to 30, and the remaining three leave it there.
  EXPECT_FLOAT_EQ(pushed->Speed, 30) << "stops once at or past the maximum";
  EXPECT_GT(dot(ballistic->object().forward(), Vec3(1, 0, 0)), 0.999f);
  EXPECT_NEAR(still->object().eulerAngles().y, 30, 1e-3) << "no velocity: heading kept";

  launch<MoverBullet>("bullet_now");
  frames(1);
  // The three left are the earlier bullets, so only the new one has gone.
  EXPECT_EQ(findAllWithTag("bullet").size(), 3u) << "Lifetime 0: removed at the end of its first frame";
}

TEST_F(Movers, ExplosionsPushBodiesAndThrowDebrisAtTheirSize) {
  struct Case { int scale; bool random; float expect; };
  // Scale 0 means the piece keeps size 1, with or without RandomScale. The random rows use only 1
  // and 0, where a single exact size can be expected.
  const Case cases[] = {{0, false, 1}, {20, false, 20}, {1, true, 1}, {0, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // Each row gets a fresh world, so the five pieces counted are its own. The templates must be
    // written after SetUp and before boot.
    TearDown();
    SetUp();
    data_.write("templates/piece.json", R"({"root": {"name": "piece", "tag": "Piece", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}]}})");
    data_.write("templates/debris.json", R"({"root": {"name": "debris", "components": [{"type": "ExplosionObject",
        "fields": {"Debris": "piece", "Num": 5, "Force": [100, 100, 100], "Scale": )" + std::to_string(c.scale) +
        R"(, "RandomScale": )" + (c.random ? "true" : "false") + "}}]}}");
    boot("");
    instantiate("debris", {0, 0, 0});
    auto pieces = findAllWithTag("Piece");
    ASSERT_EQ(pieces.size(), 5u);
    for (Object* p : pieces) {
      EXPECT_FLOAT_EQ(p->localScale().x, c.expect);
      EXPECT_LT(glm::length(p->position()), 2.3f);
    }
  }
  TearDown();
  SetUp();
  data_.write("templates/blast.json", R"({"root": {"name": "blast", "components": [{"type": "Explosion",
      "fields": {"Force": 500, "Radius": 10, "Sounds": ["explosion"]}}]}})");
  // Crate and Player are equally far from the blast, so distance cannot explain a difference
  // between them. Player's tiny mass would make even a slight push show up, and Far lies outside
  // the radius of 10. Gravity is off, leaving the blast as the source of motion.
  boot(R"({"name": "Crate", "position": [3, 0, 0], "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
            {"type": "BoxCollider"}]},
          {"name": "Far", "position": [30, 0, 0], "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
            {"type": "BoxCollider"}]},
          {"name": "Player", "tag": "Player", "position": [-3, 0, 0], "components": [
            {"type": "Rigidbody", "fields": {"useGravity": false, "mass": 0.01}}, {"type": "BoxCollider"}]})");
  frames(1, 0.02);
  instantiate("blast", {0, 0, 0});
  // The push shows in the velocities only after a physics step has run.
  frames(1, 0.02);
  Vec3 v = findObject("Crate")->getComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.x, 0.5f);
  // Crate is level with the blast centre, so a purely radial push would give it no vertical speed.
  EXPECT_GT(v.y, 0.5f) << "the upward modifier lifts it";
  EXPECT_FLOAT_EQ(glm::length(findObject("Far")->getComponent<Rigidbody>()->velocity()), 0);
  EXPECT_FLOAT_EQ(glm::length(findObject("Player")->getComponent<Rigidbody>()->velocity()), 0)
      << "the helicopter is never thrown";
}

}  // namespace
