// The city mission with its ground enemies: the cargo tank drives its road, soldiers and guns hurt a
// helicopter hovering over them, and destroying every enemy clears the mission.
#include <string>
#include <vector>

#include "game/enemies/TruckBehaviours.h"
#include "game/player/MoverMYMissile.h"
#include "game/state/GlobalGameState.h"
#include "game/ui/AllGUI.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

class CityMission : public test::GameFixture {};

TEST_F(CityMission, TheCargoTankDrivesTheGroundFiresAndTheLastEnemyClearsIt) {
  startRealGame();
  engine_->loadFirstScene("ArabianCity");
  frames(1);
  closeObjectivePanel();
  Object* player = findObject("Player");
  ASSERT_NE(player, nullptr);
  Object* cargo = findObject("Cargo Tank");
  ASSERT_NE(cargo, nullptr);
  const Vec3 start = cargo->position();

  // Hover over the soldiers at the gate, in reach of the gate's turrets.
  int enemyShots = 0;
  for (int i = 0; i < 10 * 60; ++i) {
    player->setPosition({0, 42, -30});
    frames(1);
    for (Object* b : findAllWithTag("bullet"))
      if (b->name() == "bullet_enemy(Clone)" && distance(b->position(), player->position()) < 3) ++enemyShots;
  }
  EXPECT_GT(distance(cargo->position(), start), 30) << "the cargo tank is on the move";
  EXPECT_GT(enemyShots, 0) << "enemy bullets reach the helicopter";
  EXPECT_LT(GlobalGameState::myhealth, GlobalGameState::maxHealth) << "and hurt it";
  GlobalGameState::myhealth = GlobalGameState::maxHealth;

  for (int round = 0; round < 40; ++round) {
    std::vector<Object*> left = findAllWithTag("Enemy");
    if (left.empty()) break;
    for (Object* e : left) {
      Vec3 from = e->position() + Vec3(0, 12, -40);
      Object* m = instantiate("missile_guided", from, lookRotation(e->position() - from, kUp));
      m->getComponent<MoverMYMissile>()->Target = e;
    }
    player->setPosition({0, 60, -200});
    frames(60);
  }
  frames(10 * 60);
  EXPECT_TRUE(findAllWithTag("Enemy").empty());
  EXPECT_EQ(findObject("Mission/Enemy Count/Count")->getComponent<UiText>()->text, "  0");
  auto* gui = findObject("UI Root")->getComponent<AllGUI>();
  EXPECT_EQ(gui->currentState, AllGUI::GameState::Complete) << "the last enemy gone clears the mission";
}

}  // namespace
