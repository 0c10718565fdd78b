// The air enemies in the game's own missions: they hurt the player with the projectiles the player
// recognises, they fall to the player's guided missiles, and the mission clears with the last one.
#include "game/enemies/AIController.h"
#include "game/enemies/SetFlyFlag.h"
#include "game/player/MoverMYMissile.h"
#include "game/state/GlobalGameState.h"
#include "game/state/TvGamePlayManager.h"
#include "game/ui/AllGUI.h"
#include "platform/gui.h"
#include "support/air_world.h"
#include "support/game_fixture.h"

using namespace sf;

namespace {

class AirMission : public test::GameFixture {
 protected:
  void open(const char* scene) {
    startRealGame();
    engine_->loadFirstScene(scene);
    frames(1);
    closeObjectivePanel();
    frames(2);
  }
  static std::vector<Object*> airEnemies() { return findAllWithTag("AirEnemy"); }
};

TEST_F(AirMission, AGunshipRocketsThePlayerAndAJetFiresWhatThePlayerFeels) {
  open("Sea");
  frames(int(TvGamePlayManager::missileHoldSeconds() * 60) + 1);  // no enemy missile before this
  Object* player = findObject("Player");
  const float before = GlobalGameState::myhealth;
  // A gunship 150 ahead and 30 above, facing the helicopter.
  instantiate("enemy_helicopter", player->position() + player->forward() * 150.0f + Vec3(0, 30, 0),
              lookRotation(-player->forward(), kUp));
  frames(10 * 60);
  EXPECT_LT(GlobalGameState::myhealth, before) << "its homing rockets hit";

  // A jet diving in from 400 out: what it fires are copies the player's damage knows by name.
  Object* jet = instantiate("enemy_jet", player->position() + player->forward() * 400.0f + Vec3(0, 120, 0),
                            lookRotation(-player->forward(), kUp));
  ASSERT_NE(jet, nullptr);
  jet->getComponent<AIController>()->AttackRate = 0;
  int shots = 0;
  for (int i = 0; i < 6 * 60; ++i) {
    frames(1);
    shots += int(findAllWithTag("bullet").size() + findAllWithTag("missile").size() > 0);
    for (const char* tag : {"bullet", "missile"})
      for (Object* o : findAllWithTag(tag))
        EXPECT_TRUE(o->name() == "bullet_enemy air(Clone)" || o->name() == "bullet_rocket enemy(Clone)" ||
                    o->name() == "bullet_enemy(Clone)")
            << o->name();
  }
  EXPECT_GT(shots, 0) << "the jet fired on its pass";
}

TEST_F(AirMission, DeckJetsAndGunshipsFallToGuidedMissilesAndTheMissionClears) {
  for (const char* scene : {"Sea 1", "Desert 1"}) {
    open(scene);
    ASSERT_FALSE(airEnemies().empty()) << scene;
    for (int round = 0; round < 30 && !airEnemies().empty(); ++round) {
      for (Object* e : airEnemies()) {
        Vec3 from = e->position() + Vec3(0, 10, -40);
        Object* m = instantiate("missile_guided", from, lookRotation(e->position() - from, kUp));
        m->getComponent<MoverMYMissile>()->Target = e;
      }
      frames(60);
    }
    frames(8 * 60);  // wrecks fall, relays unregister
    EXPECT_TRUE(airEnemies().empty()) << scene;
    EXPECT_EQ(findObject("Mission/Enemy Count/Count")->getComponent<UiText>()->text, "  0") << scene;
    auto* gui = findObject("UI Root")->getComponent<AllGUI>();
    EXPECT_TRUE(gui->missionOver()) << scene;
    EXPECT_EQ(gui->currentState, AllGUI::GameState::Complete) << scene;
    engine_.reset();
  }
}

// The benchmark's battle, ten jets and ten gunships around the player, run twice from the same
// seed, end in the same places with the same shots in the air.
TEST_F(AirMission, TheAirBattleRepeatsExactly) {
  test::AirCombatWorld world;
  world.jets = 10;
  world.helicopters = 10;
  world.write(data_.path());
  auto run = [&] {
    startGame();
    engine_->loadFirstScene("AirCombat");
    frames(400, 0.02);
    std::vector<Vec3> at;
    for (const char* tag : {"AirEnemy", "bullet", "missile"})
      for (Object* o : findAllWithTag(tag)) at.push_back(o->position());
    engine_.reset();
    return at;
  };
  const std::vector<Vec3> first = run();
  EXPECT_GT(first.size(), 20u) << "aircraft and their shots";
  EXPECT_EQ(run(), first);
}

}  // namespace
