// Bullets, explosions, debris and the damage manager of the scripted combat set, and the projectile
// damage that feeds it.
#include "game/scripted/Damage.h"
#include "game/scripted/DamageManager.h"
#include "game/scripted/MoverBullet.h"
#include "game/scripted/flameDestroy.h"
#include "platform/physics.h"
#include "game/scripted/scripted_fixture.h"

using namespace sf;
using scripted::DamageManager;
using scripted::MoverBullet;

namespace {

// Checks the numbers behind bullets, blasts, debris, hit points and shots. The fixture writes two
// templates, "boom" tagged "Effect" and "piece" tagged "Piece", and tests count objects by those
// tags to learn what was spawned. body() returns the JSON of one physics body, and several of them
// joined by commas make a scene for boot(). Removal is seen through a Ref<Object>, which turns
// false once its object is gone. Most checks step frames of 0.02 s, so that frame counts convert
// directly into physics time.
class Effects : public test::ScriptedFixture {
 protected:
  void SetUp() override {
    ScriptedFixture::SetUp();
    writeTemplate("boom", R"({"name": "boom", "tag": "Effect"})");
    // The root scale of 2 shows whether debris kept its template's size: the debris test expects
    // exactly 2 when Scale is 0 or negative.
    writeTemplate("piece", R"({"name": "piece", "tag": "Piece", "scale": [2, 2, 2], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.1}}]})");
  }
  // `extra` lands inside the components array after the collider, so it must begin with a comma.
  // Gravity is off, so a velocity read later comes from what the test did.
  static std::string body(const std::string& name, Vec3 at, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
           std::to_string(at.z) + R"(], "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
           {"type": "SphereCollider", "fields": {"radius": 0.5}})" + extra + "]}";
  }
  int tagged(const char* tag) { return int(findAllWithTag(tag).size()); }
};

TEST_F(Effects, BulletSpeedRampsByWholeSteps) {
  struct Case { int speed, max; float mult; int frames, expect; };
  // The sum is cut to a whole number each frame. With a step of 0.5, 80.5 falls back to 80 and the
  // speed never rises; with 2.5 it goes 82, 84, 86, 88. The limit is tested before adding, so 80
  // with a step of 7 passes a maximum of 81 and stays at 87. Below zero the cut goes upward: -2.5
  // becomes -2.
  for (const Case& c : {Case{80, 100, 1, 20, 100}, Case{80, 100, 1, 40, 100}, Case{80, 100, 0.5f, 30, 80},
                        Case{80, 100, 2.5f, 4, 88}, Case{80, 81, 7, 3, 87}, Case{-3, 0, 0.5f, 1, -2}}) {
    SCOPED_TRACE(c.mult);
    boot(R"({"name": "B", "components": [{"type": "scripted::MoverBullet", "fields": {"Lifetime": 100, "Projectile": true,
           "Speed": )" + std::to_string(c.speed) + R"(, "SpeedMax": )" + std::to_string(c.max) +
         R"(, "SpeedMult": )" + std::to_string(c.mult) + "}}]}");
    frames(c.frames);
    EXPECT_EQ(findObject("B")->getComponent<MoverBullet>()->Speed, c.expect);
  }
}

TEST_F(Effects, BulletAcceleratesAlongItsNoseUnlessLaunchedAndLeavesOnTime) {
  // Speed equals SpeedMax here, so nothing ramps and the acceleration stays constant for the sum
  // below.
  boot(body("Driven", {0, 0, 0}, R"(, {"type": "scripted::MoverBullet", "fields": {"Lifetime": 1, "Speed": 60, "SpeedMax": 60}})") + "," +
       body("Launched", {50, 0, 0}, R"(, {"type": "scripted::MoverBullet", "fields": {"Lifetime": 0, "Projectile": true}})"));
  findObject("Driven")->setEulerAngles({0, 90, 0});  // nose along +x
  findObject("Launched")->getComponent<Rigidbody>()->setVelocity({0, 0, 7});
  Ref<Object> launched = findObject("Launched");
  frames(1, 0.02);
  EXPECT_FALSE(launched) << "a lifetime of 0 ends with the first frame";
  frames(29, 0.02);
  Vec3 v = findObject("Driven")->getComponent<Rigidbody>()->velocity();
  // 29 steps of 60 * 0.02 = 1.2 give 34.8. The tolerance is just over one step.
  EXPECT_NEAR(v.x, 60 * 0.02f * 29, 60 * 0.02f * 1.01f) << "60 units/s^2 along the nose (one frame may lag a step)";
  EXPECT_NEAR(v.z, 0, 1e-3);
  Ref<Object> driven = findObject("Driven");
  // The frames now add up to 51, or 1.02 s, just past the lifetime. The velocity was read at 30
  // frames, or 0.6 s, while the bullet still existed.
  frames(21, 0.02);
  EXPECT_FALSE(driven) << "removed after its lifetime of 1 s";
}

TEST_F(Effects, ExplosionPushesBodiesWithinItsRadius) {
  writeTemplate("blast", R"({"name": "blast", "components": [{"type": "scripted::Explosion", "fields": {"Force": 500, "Radius": 10, "Sounds": ["hit"]}}]})");
  writeTemplate("dud", R"({"name": "dud", "components": [{"type": "scripted::Explosion", "fields": {"Force": 500, "Radius": 0, "Sounds": ["hit"]}}]})");
  for (const char* t : {"blast", "dud"}) {
    SCOPED_TRACE(t);
    boot(body("Near", {4, 0, 0}) + "," + body("Far", {30, 0, 0}) + "," + body("OnTop", {0, 0, 0}));
    frames(1, 0.02);
    ASSERT_NE(instantiate(t, {0, 0, 0}), nullptr);
    frames(2, 0.02);
    Vec3 near = findObject("Near")->getComponent<Rigidbody>()->velocity();
    EXPECT_EQ(findObject("Far")->getComponent<Rigidbody>()->velocity(), Vec3(0));
    if (std::string(t) == "blast") {
      EXPECT_GT(near.x, 0.1f) << "pushed away from the blast";
    } else {
      EXPECT_EQ(near, Vec3(0)) << "no radius, no push";
      // This body sits exactly at the centre, the one place where even a radius of 0 could still
      // touch something.
      EXPECT_EQ(findObject("OnTop")->getComponent<Rigidbody>()->velocity(), Vec3(0));
    }
  }
}

TEST_F(Effects, DebrisScatterSizeAndLifetime) {
  struct Case { int scale; float lo, hi; };
  // A positive Scale gives a whole size from 1 up to but not including Scale, so 2 can give only 1
  // and 6 gives 1 to 5. A Scale of 1 gives 1. Zero and negative values leave the template's own
  // size of 2.
  for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 1}, Case{0, 2, 2}, Case{-5, 2, 2}, Case{6, 1, 5}}) {
    SCOPED_TRACE(c.scale);
    writeTemplate("debris", R"({"name": "debris", "position": [5, 10, 5], "components": [{"type": "scripted::ExplosionObject", "fields": {
        "Objcet": "piece", "Num": 12, "LifeTimeObject": 0.5, "Force": [0, 0, 0], "Scale": )" + std::to_string(c.scale) + "}}]}");
    boot("");
    Object* fx = instantiate("debris", {5, 10, 5});
    ASSERT_NE(fx, nullptr);
    // The pieces exist as soon as instantiate returns. No frame has run, so their positions are
    // still the ones they were scattered to.
    auto pieces = findAllWithTag("Piece");
    ASSERT_EQ(pieces.size(), 12u);
    for (Object* p : pieces) {
      Vec3 d = p->position() - Vec3(5, 10, 5), s = p->localScale();
      // The scatter reaches higher (1.9) than it goes down or sideways (1). The extra 1e-4 absorbs
      // float rounding in sums such as 10 + 1.9.
      EXPECT_TRUE(d.x >= -1 && d.x <= 0.9f + 1e-4f && d.y >= -1 && d.y <= 1.9f + 1e-4f && d.z >= -1 && d.z <= 0.9f + 1e-4f);
      EXPECT_EQ(s, Vec3(s.x));
      EXPECT_TRUE(s.x >= c.lo && s.x <= c.hi && s.x == float(int(s.x))) << s.x;
    }
    // 20 frames are 0.4 s, short of the 0.5 s lifetime, and the 11 after them bring it to 0.62 s.
    frames(20, 0.02);
    EXPECT_EQ(tagged("Piece"), 12);
    frames(11, 0.02);
    EXPECT_EQ(tagged("Piece"), 0) << "each piece lives LifeTimeObject seconds";
  }
}

TEST_F(Effects, HitPointsTruncateTowardZero) {
  struct Case { int hp; std::vector<float> hits; int expect; bool dead; };
  // Each hit is subtracted and cut to a whole number on its own, so three hits of 0.5 cost 3
  // points: 99, 98, 97. 100 - 99.9 leaves 0.1, which becomes 0 and counts as dead. A result too
  // low for an int ends at INT32_MIN instead of wrapping round.
  for (const Case& c : {Case{100, {2.5f}, 97, false}, Case{100, {99.9f}, 0, true}, Case{100, {0.5f}, 99, false},
                        Case{100, {0.5f, 0.5f, 0.5f}, 97, false}, Case{10, {4, 4, 4}, -2, true}, Case{1, {1e30f}, INT32_MIN, true}}) {
    SCOPED_TRACE(c.expect);
    boot(R"({"name": "T", "components": [{"type": "scripted::DamageManager", "fields": {"effect": "boom", "hitsound": ["hit"], "HP": )" +
         std::to_string(c.hp) + "}}]}");
    auto* m = findObject("T")->getComponent<DamageManager>();
    for (float h : c.hits) m->ApplyDamage(h);
    EXPECT_EQ(m->HP, c.expect);
    Ref<Object> target = findObject("T");
    frames(1);
    EXPECT_EQ(!target, c.dead);
    EXPECT_EQ(tagged("Effect"), c.dead ? 1 : 0);
  }
}

TEST_F(Effects, TwoLethalHitsInOneFrameLeaveOneDeathEffect) {
  boot(R"({"name": "T", "position": [3, 4, 5], "components": [{"type": "scripted::DamageManager", "fields": {"effect": "boom", "HP": 50}}]})");
  auto* m = findObject("T")->getComponent<DamageManager>();
  m->ApplyDamage(60);
  m->ApplyDamage(60);
  m->Dead();
  // The effect appears within the call, while the target goes only at the end of the frame. Until
  // then further hits and a direct Dead() still reach it and must not add a second effect.
  ASSERT_EQ(tagged("Effect"), 1);
  EXPECT_EQ(findWithTag("Effect")->position(), Vec3(3, 4, 5));
  frames(1);
  EXPECT_EQ(findObject("T"), nullptr);
  EXPECT_EQ(tagged("Effect"), 1);
}

// A shot flying into targets: a direct hit damages what it strikes, an explosive one everything in
// its radius, and neither hurts the shooter.
TEST_F(Effects, ShotsDamageWhatTheyStrikeButNotTheirShooter) {
  struct Case { bool explosive; int hpA, hpB, hpShooter; };
  // B is about 3.2 units from A, inside the explosion radius of 6, so it loses 25 only when the
  // shot is explosive.
  for (const Case& c : {Case{false, 75, 100, 100}, Case{true, 75, 75, 100}}) {
    SCOPED_TRACE(c.explosive);
    writeTemplate("shot", R"({"name": "shot", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
        {"type": "SphereCollider", "fields": {"radius": 0.2}},
        {"type": "scripted::Damage", "fields": {"damage": 25, "ExplosionRadius": 6, "Effect": "boom", "Explosive": )" +
                            std::string(c.explosive ? "true" : "false") + "}}]}");
    std::string dm = R"(, {"type": "scripted::DamageManager"})";
    boot(body("Shooter", {0, 0, 0}, dm) + "," + body("A", {0, 0, 20}, dm) + "," + body("B", {3, 0, 21}, dm));
    // Kinematic bodies are not pushed by the contact, so the targets stay where the distances were
    // worked out.
    for (const char* n : {"A", "B", "Shooter"}) findObject(n)->getComponent<Rigidbody>()->isKinematic = true;
    frames(1, 0.02);
    // The centres are 0.6 apart and the radii add up to 0.7, so the two overlap from the start.
    // Owner has to be set before the first frame, when that contact can be reported.
    Object* shot = instantiate("shot", {0, 0, 0.6f});  // starts touching its shooter
    shot->getComponent<scripted::Damage>()->Owner = findObject("Shooter");
    shot->getComponent<Rigidbody>()->setVelocity({0, 0, 40});
    // 0.8 s at 40 units a second covers 32 units, well past A at 20.
    frames(40, 0.02);
    auto hp = [](const char* n) { return findObject(n)->getComponent<DamageManager>()->HP; };
    EXPECT_EQ(hp("A"), c.hpA);
    EXPECT_EQ(hp("B"), c.hpB);
    EXPECT_EQ(hp("Shooter"), c.hpShooter);
    EXPECT_EQ(tagged("Effect"), 1) << "one hit, however many contacts";
    EXPECT_EQ(findObject("shot(Clone)"), nullptr);
  }
}

TEST_F(Effects, FlameKeepsItsLifeValues) {
  writeTemplate("flame", R"({"name": "flame", "components": [{"type": "scripted::flameDestroy", "fields": {"life": 5}}]})");
  boot("");
  // Half a second passes first, so the spawn time differs from zero and from the engine's start.
  frames(30);
  auto* f = instantiate("flame", {0, 0, 0})->getComponent<scripted::flameDestroy>();
  EXPECT_NEAR(f->spawnedAt(), 0.5, 1e-4);
  EXPECT_FLOAT_EQ(f->seekTime(), 2);
  frames(30);
  f->setLife(3);
  EXPECT_FLOAT_EQ(f->life, 3);
  // setLife restarts the clock: the time is now that of the call, 60 frames in, and not that of
  // creation.
  EXPECT_NEAR(f->spawnedAt(), 1.0, 1e-4);
  EXPECT_FLOAT_EQ(f->seekTime(), 2) << "set at creation only";
}

}  // namespace
