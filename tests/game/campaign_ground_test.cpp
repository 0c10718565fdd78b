// The campaign's ground scenes load as missions ready to fly: the player, and enemies that all
// count toward the clear and can all be reached from the helicopter's altitude band; and each hard
// mission can be cleared with its allowance.
#include <cstdio>
#include <vector>

#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/TruckBehaviours.h"
#include "support/campaign_check.h"

namespace {

const char* const kScenes[] = {"Sea", "Desert", "ArabianCity", "Snow", "Snow 1"};

TEST(CampaignGround, EveryGroundSceneIsReadyToFly) {
  for (const char* scene : kScenes) sf::test::expectCampaignSceneReady(scene);
}

// Every vehicle and vessel given a route drives it: none is jammed behind another, stuck at a
// waypoint or waiting on something in its way.
TEST(CampaignGround, EveryVehicleDrivesItsRoute) {
  for (const char* scene : kScenes) {
    SCOPED_TRACE(scene);
    auto engine = sf::test::openCampaignMission(scene, 1);
    ASSERT_NE(engine, nullptr);
    struct Mover {
      sf::Ref<sf::Object> o;
      sf::Vec3 last;
      float travelled = 0;
    };
    std::vector<Mover> movers;
    for (auto* t : sf::findAllOfType<sf::TruckBehaviours>())
      if (t->patrolRoute) movers.push_back({&t->object(), t->object().position()});
    for (auto* c : sf::findAllOfType<sf::PatrolMoveController>())
      if (c->patrolRoute) movers.push_back({&c->object(), c->object().position()});
    EXPECT_FALSE(movers.empty());
    // Half a minute with the helicopter out of everyone's reach, high over the start.
    sf::Object* player = sf::findObject("Player");
    for (int i = 0; i < 30 * 60; ++i) {
      player->setPosition({0, 110, -900});
      engine->runFrame(1.0 / 60);
      for (Mover& m : movers) {
        ASSERT_TRUE(m.o);
        m.travelled += sf::distance(m.o->position(), m.last);
        m.last = m.o->position();
      }
    }
    for (const Mover& m : movers)  // the slowest drive 3 units a second
      EXPECT_GT(m.travelled, 60) << m.o->name() << " drove only " << m.travelled;
  }
}

TEST(CampaignGround, EveryHardMissionClearsWithinItsAllowance) {
  for (const char* scene : kScenes) {
    sf::test::ClearRun r = sf::test::expectCampaignSceneClearable(scene);
    std::printf("%-12s cleared %d in %.0f s: %d rockets, %d guided missiles, health %.0f left\n", scene, r.cleared,
                double(r.seconds), r.rockets, r.missiles, double(r.health));
  }
}

}  // namespace
