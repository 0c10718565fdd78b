// The player helicopter: tilt steering, altitude limits, thrust, and the launchers' rules.
#include "backends/openal/audio_module.h"
#include "engine/io/input_module.h"
#include "game/player/Indicator.h"
#include "game/player/LeaveBullets.h"
#include "game/player/PlayerControl.h"
#include "game/player/RotorSound.h"
#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/settings/GameSettings.h"
#include "platform/device.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

// A helicopter with three launchers (two points each for gun and rockets), a camera behind it, the
// ammunition display, and a wall ahead for the crosshair ray to hit.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 62, -20], "components": [{"type": "Camera"}]},
  {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 60, 0], "components": [
    {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
    {"type": "BoxCollider", "fields": {"size": [2, 2, 4]}},
    {"type": "PlayerControl", "fields": {"gm_WeaponLauncher": "@Player/weapon/GuideMissile"}},
    {"type": "Indicator"}, {"type": "AudioSource"}, {"type": "RotorSound"}],
   "children": [{"name": "weapon", "children": [
     {"name": "Bullet", "position": [0, -1, 3], "components": [{"type": "WeaponLauncher", "fields": {
        "Shell": "shell", "ShellOuter": ["@Player/weapon/Bullet/L", "@Player/weapon/Bullet/R"], "InfinityAmmo": true, "FireRate": 0.1,
        "SoundEmpty": "dry_click"}}],
      "children": [{"name": "L", "position": [-0.5, 0, 0]}, {"name": "R", "position": [0.5, 0, 0]}]},
     {"name": "Missile", "position": [0, -1, 3], "components": [{"type": "WeaponLauncher", "fields": {
        "Shell": "shell", "ShellOuter": ["@Player/weapon/Missile/L", "@Player/weapon/Missile/R"], "Ammo": 3, "AmmoMax": 3, "ReloadTime": 1, "FireRate": 0.05}}],
      "children": [{"name": "L", "position": [-1, 0, 0]}, {"name": "R", "position": [1, 0, 0]}]},
     {"name": "GuideMissile", "position": [0, -1, 3], "components": [{"type": "WeaponLauncher", "fields": {
        "Shell": "shell", "ShellOuter": ["@Player/weapon/GuideMissile/P"], "InfinityAmmo": true, "Seeker": true, "TimeToLock": 0}}],
      "children": [{"name": "P"}]}]}]},
  {"name": "GameController", "tag": "GameController", "components": [{"type": "LeaveBullets", "fields": {
     "mBullets": "@GameController/g", "mMissile": "@GameController/r", "mGuildMissle": "@GameController/m"}}],
   "children": [{"name": "g", "components": [{"type": "UiText"}]}, {"name": "r", "components": [{"type": "UiText"}]},
                {"name": "m", "components": [{"type": "UiText"}]}]},
  {"name": "_Touch Controller", "components": [{"type": "TouchController", "fields": {"bindings": "", "zones": [
     {"name": "forward"}, {"name": "backward"}, {"name": "gun"}, {"name": "rockets"}, {"name": "guided missile"}]}}]},
  {"name": "Wall", "position": [0, 0, 150], "components": [{"type": "BoxCollider", "fields": {"size": [2000, 400, 2]}}]}
]})";

const char* kShell = R"({"root": {"name": "shell", "tag": "Bullet", "layer": "Projectile", "components": [
  {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.1}}]}})";

class Helicopter : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    data_.write("scenes/A.json", kScene);
    data_.write("templates/shell.json", kShell);
    data_.write("physics.json", R"({"ignoreLayerCollisions": [["Player", "Projectile"], ["Projectile", "Projectile"]]})");
  }
  /// Starts mission `mission` with the device held at `tilt` (in g).
  void boot(int mission = 1, Vec3 tilt = {0, 0, -1}) {
    startGame();
    GlobalEngine::currentScene = mission;
    input()->setScriptedTilt(tilt);
    frames(1);  // the input module takes the reading
    engine_->loadFirstScene("A");
    player = findObject("Player")->getComponent<PlayerControl>();
  }
  InputModule* input() { return service<InputModule>(); }
  WeaponLauncher* launcher(const char* name) {
    return findObject(std::string("Player/weapon/") + name)->getComponent<WeaponLauncher>();
  }
  int shells() { return int(findAllWithTag("Bullet").size()); }
  std::string display(const char* child) {
    return findObject(std::string("GameController/") + child)->getComponent<UiText>()->text;
  }
  PlayerControl* player = nullptr;
};

TEST_F(Helicopter, CalibratedTiltTurnsLeansAndPitches) {
  boot(1, {0.2f, 0.1f, -0.97f});  // held tilted at the start: that is level
  frames(30, 0.02);
  Vec3 e = findObject("Player")->eulerAngles();
  EXPECT_NEAR(e.y, 0, 1e-3) << "the posture at mission start is neutral";
  input()->setScriptedTilt(Vec3(0.2f + 0.3f, 0.1f, -0.97f));  // lower the right edge
  frames(10, 0.02);
  e = findObject("Player")->eulerAngles();
  EXPECT_NEAR(e.y, 10 * 0.3f * 10, 0.5) << "yaw: tilt x times turnSpeed per step";
  EXPECT_GT(e.z, 180) << "leans into the turn: right wing down";
  EXPECT_LT(e.z, 360 - 1);
  input()->setScriptedTilt(Vec3(0.2f, 0.1f + 0.4f, -0.97f));  // tip the top edge away
  frames(10, 0.02);
  e = findObject("Player")->eulerAngles();
  EXPECT_GT(e.x, 1) << "nose down";
  EXPECT_LT(e.x, 90);
}

TEST_F(Helicopter, KeyboardPitchStaysWhereItIsLeftUntilLevelledAndATiltDeviceSpringsBack) {
  struct Case {
    bool trim, device;
    bool holds;  // the nose stays down once the input is let go
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  const float keyTilt = std::sin(9 * kDegToRad);  // the emulated device's tilt for a held key
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("trim ") + (c.trim ? "on" : "off") + (c.device ? ", tilt device" : ", keyboard"));
    engine_.reset();  // one engine at a time
    boot();
    player->pitchTrim = c.trim;
    if (!c.device) input()->setScriptedTilt(std::nullopt);
    auto noseDown = [&](bool on) {
      if (c.device) input()->setScriptedTilt(Vec3(0, on ? keyTilt : 0, -1));
      else input()->keyEvent(Key::Up, on);
    };
    noseDown(true);
    frames(60, 0.02);
    float held = std::remainder(findObject("Player")->eulerAngles().x, 360.0f);
    EXPECT_GT(held, 3) << "nose down while Up is held";
    noseDown(false);
    frames(150, 0.02);
    float after = std::remainder(findObject("Player")->eulerAngles().x, 360.0f);
    if (c.holds) {  // the device eases back to level, so the nose goes on a little further
      EXPECT_GE(after, held - 0.01f);
      EXPECT_LT(after, held + 2);
    } else {
      EXPECT_LT(std::abs(after), 0.25f * held);
    }
    if (!c.holds) continue;
    InputEvent level;  // the level key, pressed as a window would report it
    level.kind = InputEvent::KeyEvent;
    level.key = Key::L;
    level.down = true;
    input()->queue(level);
    frames(1, 0.02);
    input()->keyEvent(Key::L, false);
    frames(100, 0.02);
    EXPECT_NEAR(std::remainder(findObject("Player")->eulerAngles().x, 360.0f), 0, 0.1f);
  }
}

TEST_F(Helicopter, AltitudeStaysWithin40And110) {
  boot();
  Object* p = findObject("Player");
  for (float y : {200.0f, 10.0f, 110.5f, 39.0f}) {
    p->setPosition({5, y, 7});
    frames(1, 0.02);
    EXPECT_FLOAT_EQ(p->position().y, std::clamp(y, 40.0f, 110.0f));
    EXPECT_NEAR(p->position().x, 5, 1e-3);
    EXPECT_NEAR(p->position().z, 7, 1e-3);
  }
  player->GoUpBool(true);
  frames(600, 0.02);
  EXPECT_LE(p->position().y, 110.0f + 1e-3f);
}

// Climbing into the ceiling (or diving into the floor) must not store speed there: leaving the edge
// takes as long as leaving the middle of the band.
TEST_F(Helicopter, LeavingTheAltitudeLimitsTakesNoLongerThanFromTheMiddle) {
  boot();
  Object* p = findObject("Player");
  auto* body = p->getComponent<Rigidbody>();
  // Steps until the helicopter is 10 m from where it starts, pushed by `push` (in place of the
  // player pitching and thrusting the other way).
  auto stepsToLeave = [&](Vec3 push) {
    const float from = p->position().y;
    for (int i = 1; i <= 1000; ++i) {
      body->addForce(push);
      frames(1, 0.02);
      if (std::abs(p->position().y - from) >= 10) return i;
    }
    return 1000;
  };
  struct Case { const char* edge; Vec3 into; float limit; };
  for (Case c : {Case{"ceiling", {0, 40, 0}, 110}, Case{"floor", {0, -40, 0}, 40}}) {
    SCOPED_TRACE(c.edge);
    p->setPosition({0, 75, 0});
    body->setVelocity({0, 0, 0});
    frames(1, 0.02);
    const int fromMiddle = stepsToLeave(-c.into);
    p->setPosition({0, 75, 0});
    body->setVelocity({0, 0, 0});
    for (int i = 0; i < 200; ++i) {  // four seconds against the limit
      body->addForce(c.into);
      frames(1, 0.02);
    }
    EXPECT_NEAR(p->position().y, c.limit, 0.1f);
    EXPECT_NEAR(body->velocity().y, 0, 1.0f) << "no speed piles up at the limit";
    const int fromEdge = stepsToLeave(-c.into);
    EXPECT_LE(fromEdge, fromMiddle + 2);
  }
}

// The UP and DOWN buttons' calls and the gamepad buttons bound to climbing and descending: one
// quantum of thrust straight up or down, the same either way, and held at the band's edge the
// helicopter (as light as the game's) stays there; it never sinks below the floor.
TEST_F(Helicopter, ClimbAndDescentThrustStraightUpOrDownAndStopAtTheBand) {
  struct Case {
    const char* how;
    float sign;   // +1 up, -1 down
    float edge;   // the band's edge it is held against
  } cases[] = {{"UP button", 1, 110}, {"DOWN button", -1, 40}, {"climb pad button", 1, 110}, {"descend pad button", -1, 40}};
  float speed[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.how);
    engine_.reset();
    boot();
    Object* p = findObject("Player");
    auto* body = p->getComponent<Rigidbody>();
    body->mass = 0.01f;
    const std::string how = c.how;
    if (how.find("pad") != std::string::npos) {
      InputEvent pad;
      pad.kind = InputEvent::PadAdded;
      pad.id = 3;
      input()->queue(pad);
      (c.sign > 0 ? player->climbButtons : player->descendButtons)[0] = PadButton::LeftStick;
    }
    auto hold = [&](bool on) {
      if (how == "UP button") player->GoUpBool(on);
      else if (how == "DOWN button") player->GoDownBool(on);
      else {
        InputEvent b;
        b.kind = InputEvent::PadButtonEvent;
        b.id = 3;
        b.padButton = PadButton::LeftStick;
        b.down = on;
        input()->queue(b);
      }
    };
    hold(true);
    frames(50, 0.02);
    speed[i] = c.sign * body->velocity().y;
    EXPECT_GT(speed[i], 10);
    EXPECT_NEAR(body->velocity().x, 0, 1e-5f);
    EXPECT_NEAR(body->velocity().z, 0, 1e-5f);
    p->setPosition({3, c.edge - c.sign * 5, 4});
    float lowest = 1e9f;
    for (int f = 0; f < 300; ++f) {
      frames(1, 0.02);
      if (f > 100) lowest = std::min(lowest, p->position().y);
    }
    EXPECT_NEAR(p->position().y, c.edge, 0.02f) << "held against the edge, it stays on it";
    if (c.sign < 0) {
      EXPECT_GE(lowest, PlayerControl::kMinAltitude) << "not even between steps";
    }
    EXPECT_NEAR(p->position().x, 3, 1e-3);
    EXPECT_NEAR(p->position().z, 4, 1e-3);
    hold(false);
    body->setVelocity(Vec3(0));
    frames(10, 0.02);
    EXPECT_NEAR(p->position().y, c.edge, 0.02f) << "no thrust once released";
  }
  EXPECT_NEAR(speed[1], speed[0], 1e-3f) << "descent is climbing's mirror";
  EXPECT_NEAR(speed[3], speed[2], 1e-3f);
  EXPECT_NEAR(speed[2], speed[0], 1e-3f);
}

TEST_F(Helicopter, ForwardThrustAndHalfStrengthBackward) {
  boot();
  auto* body = findObject("Player")->getComponent<Rigidbody>();
  player->ForwardDown();
  frames(50, 0.02);
  float forward = body->velocity().z;
  EXPECT_GT(forward, 0);
  // Thrust added in a frame acts in the next physics step, so one quantum (T x h / mass) may lag.
  const float quantum = 10 * 0.02f * 0.02f;
  body->setVelocity(Vec3(0));
  player->BackwardDown();
  frames(50, 0.02);
  EXPECT_NEAR(body->velocity().z, -0.5f * forward, quantum * 1.01f);
  player->ButtonReleased();
  body->setVelocity(Vec3(0));
  frames(10, 0.02);
  EXPECT_LE(glm::length(body->velocity()), quantum * 0.51f) << "no thrust once released";
}

TEST_F(Helicopter, AnEnemyBulletHurtsButDoesNotKnockTheHelicopterAbout) {
  // A bullet a hundred times heavier than the helicopter, as in the game's templates.
  data_.write("templates/bullet_enemy.json", R"({"root": {"name": "bullet_enemy", "tag": "bullet", "components": [
    {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.25}},
    {"type": "Damage", "fields": {"Damage": 1}}]}})");
  boot();
  auto* body = findObject("Player")->getComponent<Rigidbody>();
  body->mass = 0.01f;
  body->setVelocity({0, 0, 5});
  frames(5, 0.02);
  const Vec3 before = body->velocity();
  Object* b = instantiate("bullet_enemy", findObject("Player")->position() + Vec3(0, 0, 6), Quat{1, 0, 0, 0});
  b->getComponent<Rigidbody>()->setVelocity({0, 0, -250});
  const float health = GlobalGameState::myhealth;
  frames(5, 0.02);
  EXPECT_EQ(GlobalGameState::myhealth, health - float(GlobalGameState::BULLETPOWER));
  EXPECT_NEAR(body->velocity().z, before.z, 1) << "the blow is not passed on to the helicopter";
  EXPECT_NEAR(body->velocity().x, 0, 0.1f);
}

TEST_F(Helicopter, TheRotorRisesWithThrustAndEasesBack) {
  boot();
  auto* rotor = findObject("Player")->getComponent<RotorSound>();
  auto* loop = findObject("Player")->getComponent<AudioSource>();
  frames(30);
  EXPECT_NEAR(loop->pitch, rotor->idlePitch, 1e-4) << "idle with no thrust";
  EXPECT_NEAR(loop->volume, rotor->idleVolume, 1e-4);
  player->ForwardDown();
  frames(120);  // two seconds of full thrust
  EXPECT_NEAR(loop->pitch, rotor->fullPitch, 0.01f);
  EXPECT_NEAR(loop->volume, rotor->fullVolume, 0.01f);
  player->ButtonReleased();
  player->GoUpBool(false);
  frames(20);
  EXPECT_LT(loop->pitch, rotor->fullPitch - 0.05f) << "eases back once let go";
  EXPECT_GT(loop->pitch, rotor->idlePitch);
  frames(180);
  EXPECT_NEAR(loop->pitch, rotor->idlePitch, 0.01f);
}

TEST_F(Helicopter, GunKeepsItsIntervalAndSpendsOneCountPerLaunchPoint) {
  boot(1);
  ASSERT_EQ(GlobalGameState::c_bulletCount, 1500);
  player->FireBullets(true);
  frames(60);  // one second at 60 frames per second
  int shots = (1500 - GlobalGameState::c_bulletCount) / 2;
  EXPECT_GE(shots, 9);
  EXPECT_LE(shots, 10) << "at most ten shots a second with a 0.1 s interval";
  EXPECT_EQ(display("g"), std::to_string(GlobalGameState::c_bulletCount));
  EXPECT_EQ(shells(), shots * 2);

  GlobalGameState::c_bulletCount = 1;  // one left still allows a shot, which spends two
  frames(7);
  EXPECT_EQ(GlobalGameState::c_bulletCount, 0);
  EXPECT_EQ(display("g"), "0");
  int before = shells();
  frames(30);
  EXPECT_EQ(shells(), before) << "an empty counter stops the gun";
  player->FireBullets(false);
}

TEST_F(Helicopter, AnEmptyWeaponShowsRedDimsItsZoneAndClicksDry) {
  boot(1);
  auto* zones = findObject("_Touch Controller")->getComponent<TouchController>();
  auto* gunText = findObject("GameController/g")->getComponent<UiText>();
  const Color normal = gunText->color;
  auto dryClicks = [&] {
    nlohmann::json j;
    service<AudioModule>()->dump(j);
    return j["oneShots"].get<int>();
  };
  frames(2);
  EXPECT_FALSE(zones->getZone(GlobalGameState::ZONE_BULLET)->dimmed);
  GlobalGameState::c_bulletCount = 0;
  frames(1);
  EXPECT_EQ(gunText->color, LeaveBullets::kEmptyColor);
  EXPECT_NE(findObject("GameController/r")->getComponent<UiText>()->color, LeaveBullets::kEmptyColor);
  EXPECT_TRUE(zones->getZone(GlobalGameState::ZONE_BULLET)->dimmed);
  EXPECT_FALSE(zones->getZone(GlobalGameState::ZONE_MISSILE)->dimmed);

  int before = dryClicks();
  player->FireBullets(true);
  frames(1);
  EXPECT_EQ(dryClicks(), before + 1) << "pulling the trigger clicks at once";
  frames(59);  // held for a second: a click every 0.3 s, not one per frame
  EXPECT_EQ(dryClicks(), before + 4);
  player->FireBullets(false);
  EXPECT_EQ(shells(), 0);

  GlobalGameState::c_bulletCount = 10;  // refilled: the cue goes
  frames(1);
  EXPECT_EQ(gunText->color, normal);
  EXPECT_FALSE(zones->getZone(GlobalGameState::ZONE_BULLET)->dimmed);
}

TEST_F(Helicopter, RocketMagazineReloadsAndMissilesChargeTheirOwnCounter) {
  boot(2);
  ASSERT_EQ(GlobalGameState::c_missileCount, 300);
  player->FireMissle(true);
  frames(30);  // 0.5 s: the three-round magazine empties, then the reload runs
  EXPECT_EQ(GlobalGameState::c_missileCount, 300 - 3 * 2);
  EXPECT_TRUE(launcher("Missile")->reloading());
  frames(70);
  EXPECT_LT(GlobalGameState::c_missileCount, 300 - 3 * 2) << "fires again after the reload";
}

TEST_F(Helicopter, ShotsLeaveTowardWhatTheReticleMarks) {
  // At the start size and after the window is resized: the reticle, world-to-screen and the
  // launchers' aim all follow the one screen size.
  for (auto [w, h] : {std::pair{800, 480}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    engine_.reset();  // one engine per case
    boot();
    device::setScreenSize(w, h);
    frames(10);  // the crosshair has been placed and the first interval has passed
    auto* indicator = findObject("Player")->getComponent<Indicator>();
    const std::optional<Indicator::Aim> aim = indicator->aimPoint();
    ASSERT_TRUE(aim && aim->hit);
    const Indicator::Aim& marked = *aim;
    int tw = indicator->Crosshair ? indicator->Crosshair->width : 0;
    EXPECT_NEAR(indicator->focus.x, float(w / 2 - tw / 2 + 20) + float(h) / 30, 1e-3f);
    // The reticle sits on that point: the ray through it from the camera meets the wall there.
    Vec2 focus = indicator->focus;
    ScreenRay ray = Camera::main()->screenPointToRay(focus);
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast(ray.origin, ray.direction, &hit, 2000));
    EXPECT_EQ(hit.object->name(), "Wall");
    EXPECT_LT(distance(hit.point, marked.point), 0.05f);
    Vec3 from = launcher("Bullet")->object().position();
    player->FireBullets(true);
    frames(1);
    player->FireBullets(false);
    auto shots = findAllWithTag("Bullet");
    ASSERT_EQ(shots.size(), 2u);
    // Each round leaves its own launch point toward the marked point: the two meet there.
    auto toMark = [&](Object* s) { return normalize(marked.point - s->position()); };
    for (Object* s : shots) EXPECT_GT(dot(s->forward(), toMark(s)), 0.9999f);
    frames(2, 0.02);
    for (Object* s : shots) {
      Vec3 v = s->getComponent<Rigidbody>()->velocity();
      EXPECT_GT(dot(normalize(v), toMark(s)), 0.9999f);
      // The launch speed grows with the distance to the aim point: force = aim vector x ShellOutForce.
      EXPECT_NEAR(length(v), length(marked.point - from) * 300 * 0.02f, length(v) * 0.05f);
    }
  }
}

TEST_F(Helicopter, ScatterModeLogsNapamAndLaunchersOutsideThePlayerSpendNothing) {
  data_.write("templates/napalm.json", R"({"root": {"name": "napalm"}})");
  data_.write("scenes/B.json", R"({"objects": [
    {"name": "Jet", "children": [{"name": "guns", "children": [{"name": "Bullet", "components": [{"type": "WeaponLauncher",
      "fields": {"Shell": "shell", "ShellOuter": ["@Jet/guns/Bullet"], "InfinityAmmo": true, "pl": true, "Missile": "napalm",
                 "MissileOuter": ["@Jet/guns/Bullet", "@Jet/guns/Bullet"], "NumBullet": 2}}]}]}]}]})");
  startGame();
  GlobalGameState::c_bulletCount = 0;  // the player's gun is empty; the jet's gun of the same name is not
  engine_->loadFirstScene("B");
  auto* gun = findObject("Jet/guns/Bullet")->getComponent<WeaponLauncher>();
  EXPECT_FALSE(gun->player);
  frames(10);  // the first shot waits one interval after the start
  gun->Shoot();
  frames(1);
  EXPECT_EQ(logCount("NAPAM"), 1);
  EXPECT_EQ(int(findAllWithTag("Bullet").size()), 1);
  int napalm = 0;
  for (Object* o : engine_->world().allObjects()) napalm += o->name() == "napalm(Clone)";
  EXPECT_EQ(napalm, 4) << "two volleys at two points";
  EXPECT_EQ(GlobalGameState::c_bulletCount, 0);
}

TEST_F(Helicopter, ADestroyedLockOnTargetIsNoTarget) {
  data_.write("scenes/A.json", std::string(kScene).replace(std::string(kScene).rfind("]}"), 2,
      R"(, {"name": "Boat", "tag": "Enemy", "position": [0, 58, 60]}]})"));
  boot();
  frames(2);
  auto* guided = launcher("GuideMissile");
  ASSERT_TRUE(guided->Target);
  destroy(guided->Target.get());
  frames(1);
  EXPECT_FALSE(guided->Target);
  player->FireGuideMissile(true);
  frames(2);
  EXPECT_EQ(GlobalGameState::c_guideMissileCount, 100) << "no lock, no launch";
  EXPECT_EQ(guided->refusal(), "NO LOCK");
}

TEST_F(Helicopter, GuidedMissilesLeaveOnlyWithALockOnATargetInTheClear) {
  // The wall stands at z = 150; a small crate sits in front of the nearer boat in the last case.
  struct Case {
    const char* what;
    const char* extra;     // objects added to the scene
    const char* lockedOn;  // the target's name; empty: none
    bool launches;
    const char* refusal;
  } cases[] = {
      {"nothing in view", "", "", false, "NO LOCK"},
      {"a boat in the clear", R"(, {"name": "Boat", "tag": "Enemy", "position": [0, 58, 60]})", "Boat", true, ""},
      {"a boat behind the wall", R"(, {"name": "Boat", "tag": "Enemy", "position": [0, 58, 170]})", "Boat", false, "OBSTRUCTED"},
      {"the nearer boat behind a crate",
       R"(, {"name": "Crate", "position": [0, 58, 40], "components": [{"type": "BoxCollider", "fields": {"size": [6, 6, 2]}}]},
            {"name": "Near", "tag": "Enemy", "position": [0, 56, 60]}, {"name": "Far", "tag": "Enemy", "position": [25, 58, 120]})",
       "Far", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.reset();
    std::string scene = kScene;
    data_.write("scenes/A.json", scene.replace(scene.rfind("]}"), 2, std::string(c.extra) + "]}"));
    boot();
    frames(3);
    auto* guided = launcher("GuideMissile");
    EXPECT_EQ(guided->Target ? guided->Target->name() : "", c.lockedOn);
    EXPECT_EQ(guided->lockObstructed(), std::string(c.refusal) == "OBSTRUCTED");
    player->FireGuideMissile(true);
    frames(3);
    player->FireGuideMissile(false);
    EXPECT_EQ(GlobalGameState::c_guideMissileCount, c.launches ? 99 : 100);
    EXPECT_EQ(display("m"), c.launches ? "99" : "100");
    EXPECT_EQ(shells(), c.launches ? 1 : 0);
    EXPECT_EQ(guided->refusal(), c.refusal);
  }
}

TEST_F(Helicopter, DebugLinesOutlineTheCollidersAndFollowTheCrosshairRay) {
  boot();
  frames(3);
  EXPECT_TRUE(debug::lines().empty()) << "nothing while debug lines are off";
  debug::setEnabled(true);
  frames(1);
  auto corner = [](Vec3 p) {  // of the helicopter's 2 x 2 x 4 box at (0, 60, 0)
    return std::abs(std::abs(p.x) - 1) < 1e-3f && std::abs(std::abs(p.y - 60) - 1) < 1e-3f && std::abs(std::abs(p.z) - 2) < 1e-3f;
  };
  int boxEdges = 0, rays = 0;
  for (const debug::Line& l : debug::lines()) {
    boxEdges += corner(l.a) && corner(l.b);
    // The crosshair ray meets the near face of the wall (z = 149) and shows green.
    rays += std::abs(l.b.z - 149) < 0.01f && l.a.z < 0 && l.color.g == 1 && l.color.r == 0;
  }
  debug::setEnabled(false);
  EXPECT_EQ(boxEdges, 12);
  EXPECT_EQ(rays, 1);
}

}  // namespace

TEST_F(Helicopter, SteeringFollowsTheSensitivityRangeAndPitchSettings) {
  struct Case { float sensitivity; bool invert; int range; float tiltX, tiltY; float yaw; };
  const float r20 = std::sin(20 * kDegToRad);
  for (Case c : {Case{1, false, 90, 0.3f, 0.2f, 10 * 0.3f * 10}, Case{2, false, 90, 0.3f, 0.2f, 10 * 0.6f * 10},
                 Case{0.5f, true, 90, 0.3f, 0.2f, 10 * 0.15f * 10}, Case{1, false, 20, 0.6f, 0.6f, 10 * r20 * 10}}) {
    SCOPED_TRACE(testing::Message() << "sensitivity " << c.sensitivity << ", range " << c.range);
    engine_.reset();
    boot();
    GameSettings& s = settings::current();
    s.tiltSensitivity = c.sensitivity;
    s.invertPitch = c.invert;
    s.tiltRange = c.range;
    input()->setScriptedTilt(Vec3(c.tiltX, 0, -1));
    frames(10, 0.02);
    EXPECT_NEAR(findObject("Player")->eulerAngles().y, c.yaw, 0.5);
    input()->setScriptedTilt(Vec3(0, c.tiltY, -1));
    frames(10, 0.02);
    const float pitch = std::remainder(findObject("Player")->eulerAngles().x, 360.0f);
    EXPECT_EQ(pitch < 0, c.invert) << "tipping the top edge away lowers the nose unless inverted";
  }
}

TEST_F(Helicopter, RecalibrateMakesTheHeldPostureLevel) {
  boot();
  input()->setScriptedTilt(Vec3(0.3f, 0, -0.95f));
  frames(10, 0.02);
  const float turned = findObject("Player")->eulerAngles().y;
  EXPECT_GT(turned, 20);
  player->Recalibrate();
  frames(10, 0.02);
  EXPECT_NEAR(findObject("Player")->eulerAngles().y, turned, 1e-3) << "the held tilt now reads as level";
}

namespace {

// The real "Sea" mission's helicopter, hovering with no input.
class HoveringHelicopter : public test::GameFixture {};

// Bursts of three enemy rounds from the game's templates flown past it on a slant (ten degrees off
// its heading, as a gunboat's burst crosses it). The helicopter weighs a hundredth of a round: a
// round that reaches it hurts, one that does not changes nothing, and neither moves it.
TEST_F(HoveringHelicopter, EnemyRoundsHurtWhenTheyReachItAndNeverMoveIt) {
  struct Case {
    const char* shot;
    float offset;   // the burst's line from the helicopter's centre, in units
    int hurtsEach;  // health lost per round (0: the burst misses)
  } cases[] = {
      {"bullet_enemy", 0, GlobalGameState::BULLETPOWER},
      {"bullet_enemy", 2, GlobalGameState::BULLETPOWER},  // grazes a corner
      {"bullet_enemy", 3.5f, 0},
      {"bullet_enemy air", 3, GlobalGameState::BULLETPOWER},  // a wider round: grazes from further out
      {"bullet_enemy air", 5, 0},
      {"bullet_rocket enemy", 0, GlobalGameState::MISSILEPOWER},  // bursts on it, throwing debris about
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shot << ", " << c.offset << " units off");
    engine_.reset();
    startRealGame();
    engine_->loadFirstScene("Sea");
    frames(1);
    closeObjectivePanel();
    frames(30);
    Object* player = findObject("Player");
    ASSERT_NE(player, nullptr);
    auto* body = player->getComponent<Rigidbody>();
    const Vec3 home = player->position();
    const float health = GlobalGameState::myhealth;
    const Quat heading = player->rotation() * angleAxis(-10, kUp);
    const Vec3 side = heading * Vec3(1, 0, 0), ahead = heading * Vec3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      instantiate(c.shot, home + side * c.offset - ahead * 60.0f, heading);
      frames(3);
    }
    float fastest = 0;
    for (int i = 0; i < 4 * 60; ++i) {
      frames(1);
      fastest = std::max(fastest, glm::length(body->velocity()));
    }
    EXPECT_EQ(GlobalGameState::myhealth, health - float(3 * c.hurtsEach));
    EXPECT_LT(fastest, 0.01f) << "its speed";
    EXPECT_LT(distance(player->position(), home), 1e-3f) << "where it hovers";
  }
}

}  // namespace

namespace {

// In the real mission, the climb and descent keys and a finger on the UP or DOWN button move the
// hovering helicopter straight up or down, and the button held lights up. On a desktop the buttons
// show from the first touch, as the touch zones do; their keys work before.
TEST_F(HoveringHelicopter, ClimbAndDescentKeysAndButtonsMoveItUpOrDown) {
  struct Case {
    const char* how;
    const char* button;  // the on-screen button that answers
    const char* key;     // the key, or null for a finger on the button
    float sign;
  } cases[] = {{"E", "Mission/Climb Button", "E", 1},
               {"Q", "Mission/Climb Button/Descent Button", "Q", -1},
               {"a finger on UP", "Mission/Climb Button", nullptr, 1},
               {"a finger on DOWN", "Mission/Climb Button/Descent Button", nullptr, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    engine_.reset();
    startRealGame();
    engine_->loadFirstScene("Sea");
    frames(1);
    closeObjectivePanel();
    frames(10);
    Object* player = findObject("Player");
    Object* button = findObject(c.button);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(button, nullptr);
    auto* image = button->getComponent<UiImage>();
    EXPECT_FALSE(image->enabled()) << "no touch yet: hidden";
    if (!c.key) {
      script("@0 touch 2 400 300 down\n");
      frames(1);
      script("@0 touch 2 400 300 up\n");
      frames(2);
      EXPECT_TRUE(image->enabled()) << "a first touch shows it";
    }
    const Vec3 home = player->position();
    // A finger goes where the button shows, in pixels from the bottom left.
    const Rect r = button->getComponent<UiElement>()->screenRect();
    const std::string at = std::to_string(r.x + r.width / 2) + " " + std::to_string(device::screenHeight() - (r.y + r.height / 2));
    auto hold = [&](bool down) {
      const char* phase = down ? "down" : "up";
      script(c.key ? std::string("@0 key ") + c.key + " " + phase + "\n" : "@0 touch 1 " + at + " " + phase + "\n");
      frames(1);
    };
    hold(true);
    frames(30);
    EXPECT_EQ(image->sprite->name, "hud_button_lit");
    hold(false);
    frames(2);
    EXPECT_EQ(image->sprite->name, "hud_button");
    const Vec3 moved = player->position() - home;
    EXPECT_GT(c.sign * moved.y, 2);
    EXPECT_LT(std::abs(moved.x) + std::abs(moved.z), 1e-3f) << "straight up or down";
  }
}

}  // namespace
