// The second touch driver: a scene driven by Countdownmissile instead of GlobalGameState flies and
// fires from the touch zones, and keeps health values of its own.
#include "engine/io/input_module.h"
#include "game/player/Countdownmissile.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "platform/physics.h"
#include "platform/touch.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

// A helicopter with a gun, a camera, and the touch controller with its five zones in the order
// the game reads them (forward, backward, gun, rockets, guided missile).
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 62, -20], "components": [{"type": "Camera"}]},
  {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 60, 0], "components": [
    {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
    {"type": "BoxCollider", "fields": {"size": [2, 2, 4]}},
    {"type": "PlayerControl"}],
   "children": [{"name": "weapon", "children": [
     {"name": "Bullet", "position": [0, -1, 3], "components": [{"type": "WeaponLauncher", "fields": {
        "Shell": "shell", "ShellOuter": ["@Player/weapon/Bullet/Muzzle"], "InfinityAmmo": true, "FireRate": 0.1}}],
      "children": [{"name": "Muzzle"}]}]}]},
  {"name": "_Touch Controller", "components": [{"type": "TouchController", "fields": {"zones": [
     {"name": "forward", "rect": [0, 300, 80, 80]}, {"name": "backward", "rect": [0, 390, 80, 80]},
     {"name": "gun", "rect": [700, 380, 80, 80]}, {"name": "rockets", "rect": [600, 380, 80, 80]},
     {"name": "guided missile", "rect": [700, 290, 80, 80]}]}}]},
  {"name": "Driver", "components": [{"type": "Countdownmissile", "fields": {
     "player": "@Player", "cam": "@Main Camera", "ctrl": "@_Touch Controller", "_healthbarBG": "own_bg", "_healthbarHat": "own_hat"}}]}
]})";

const char* kShell = R"({"root": {"name": "shell", "tag": "Bullet", "layer": "Projectile", "components": [
  {"type": "Rigidbody", "fields": {"mass": 1, "useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.1}}]}})";

Texture texture(const char* name) {
  auto t = std::make_shared<Image>();
  t->name = name;
  t->width = t->height = 1;
  t->rgba.assign(4, 255);
  assets::addTexture(t);
  return t;
}

class TouchDriver : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    data_.write("templates/shell.json", kShell);
    data_.write("physics.json", R"({"ignoreLayerCollisions": [["Player", "Projectile"]]})");
    texture("own_bg");
    texture("own_hat");
  }
  void boot(const std::string& scene) {
    data_.write("scenes/A.json", scene);
    startGame();
    GlobalEngine::currentScene = 1;  // mission 1's ammunition
    service<InputModule>()->setScriptedTilt(Vec3(0, 0, -1));
    frames(1);
    engine_->loadFirstScene("A");
  }
  TouchController* ctrl() { return findObject("_Touch Controller")->getComponent<TouchController>(); }
};

TEST_F(TouchDriver, ZonesFlyAndFireTheHelicopter) {
  GlobalGameState::myhealth = 123;
  Countdownmissile::myhealth = 5;
  boot(kScene);
  // Its own health values are reset and published; those of the main driver are left alone.
  EXPECT_EQ(Countdownmissile::myhealth, Countdownmissile::maxHealth);
  EXPECT_EQ(Countdownmissile::healthbarBG, assets::findTexture("own_bg"));
  EXPECT_EQ(GlobalGameState::myhealth, 123);
  EXPECT_NE(GlobalGameState::healthbarBG, assets::findTexture("own_bg"));

  Object* heli = findObject("Player");
  const float z0 = heli->position().z;
  ctrl()->setZoneHeld(GlobalGameState::ZONE_FORWARD, true);
  frames(30, 0.02);
  ctrl()->setZoneHeld(GlobalGameState::ZONE_FORWARD, false);
  // 30 frames of thrust, one quantum (10 x 0.02 x 0.02) each, one of them still pending.
  EXPECT_GT(heli->getComponent<Rigidbody>()->velocity().z, 0.1f);
  EXPECT_GT(heli->position().z, z0);

  EXPECT_TRUE(findAllWithTag("Bullet").empty());
  ctrl()->tapZone(GlobalGameState::ZONE_BULLET);
  frames(1);
  EXPECT_FALSE(findAllWithTag("Bullet").empty()) << "a tap on the gun zone fires";
  GlobalGameState::myhealth = GlobalGameState::maxHealth;
}

TEST_F(TouchDriver, WithoutAControllerItLogsAndStillResetsItsHealth) {
  std::string scene = kScene;
  scene.replace(scene.find(R"("ctrl": "@_Touch Controller", )"), std::string(R"("ctrl": "@_Touch Controller", )").size(), "");
  Countdownmissile::myhealth = 5;
  boot(scene);
  frames(5);
  EXPECT_EQ(logCount("TouchController not assigned!"), 1);
  EXPECT_EQ(Countdownmissile::myhealth, Countdownmissile::maxHealth);
  EXPECT_EQ(Countdownmissile::healthbarHat, assets::findTexture("own_hat"));
}

}  // namespace
