// The scripted set's two scenes played headless as a player would: the arena's drones come and fall
// to the guns; the course's car drives and the gunship steers by tilt.
#include "game/scripted/DamageManager.h"
#include "game/scripted/GunShooter.h"
#include "game/scripted/scripted_fixture.h"
#include "platform/gui.h"
#include "platform/random.h"

using namespace sf;

namespace {

class ScriptedScenes : public test::ScriptedFixture {
 protected:
  void play(const char* scene) {
    startRealGame();
    sf::random().setSeed(5);
    engine_->loadFirstScene(scene);
  }
  void expectNoErrors() {
    for (const auto& line : engine_->logger().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  }
};

TEST_F(ScriptedScenes, ArenaKeepsSixDronesComingAndTheGunsBringThemDown) {
  play("Level1");
  frames(60 * 8);
  std::vector<Ref<Object>> drones;
  for (auto* m : findAllOfType<scripted::DamageManager>()) drones.push_back(&m->object());
  EXPECT_EQ(drones.size(), 6u);
  key(Key::Space, true);  // the heat seekers lock on to what is ahead
  frames(60 * 10);
  key(Key::Space, false);
  int downed = 0;
  for (const Ref<Object>& d : drones) downed += !d;
  EXPECT_GE(downed, 1);
  frames(60 * 6);
  EXPECT_EQ(findAllOfType<scripted::DamageManager>().size(), 6u) << "the spawner replaces them";
  key(Key::Num4, true);
  frames(1);
  EXPECT_EQ(findObject("infotext")->getComponent<UiText>()->text, "Cannon");
  expectNoErrors();
}

TEST_F(ScriptedScenes, CourseCarDrivesAndGunshipTurnsByTilt) {
  play("Level2");
  frames(2);
  Object* car = findObject("Car");
  Object* ship = findObject("Player");
  Vec3 carStart = car->position();
  input()->setAxisOverride("Vertical", 1);
  input()->setScriptedTilt(Vec3(0.15f, 0, -1));
  frames(120);
  EXPECT_NEAR(car->position().z - carStart.z, 24 * 2, 1) << "two seconds at full speed down the road";
  float yaw = ship->eulerAngles().y;
  EXPECT_GT(yaw, 90) << "sideways tilt builds yaw";
  EXPECT_LT(yaw, 270);
  expectNoErrors();
}

}  // namespace
