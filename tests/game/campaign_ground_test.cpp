// The campaign's ground scenes load as missions ready to fly: the player, and enemies that all
// count toward the clear and can all be reached from the helicopter's altitude band; and each hard
// mission can be cleared with its allowance.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>

#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/TruckBehaviours.h"
#include "support/campaign_check.h"
#include "support/ground_battle.h"

namespace {

const char* const kScenes[] = {"Sea", "Desert", "ArabianCity", "Snow", "Snow 1"};

TEST(CampaignGround, EveryGroundSceneIsReadyToFly) {
  for (const char* scene : kScenes) sf::test::expectCampaignSceneReady(scene);
}

// The check itself: a small "Desert" over the game's own templates passes with a soldier on open
// ground, and fails with each fault that would make a mission impossible to clear.
std::string g_faultData;  // the data folder of the case being checked (the failure macros take no locals)

TEST(CampaignGround, TheCheckFindsEnemiesThatCannotBeReachedOrDoNotCount) {
  sf::test::TempDir dir;
  g_faultData = dir.path().string();
  const std::string base =
      R"({"name": "Ground", "tag": "Terrain", "layer": "Terrain", "position": [-200, 0, -200],
          "components": [{"type": "Terrain", "fields": {"size": 400, "shape": "flat", "height": 1, "baseHeight": 0}},
                         {"type": "TerrainCollider"}]},
         {"template": "hud_rig", "name": "GUI"},
         {"template": "mission_rig", "name": "Mission", "set": {"GameController": {"TvGamePlayManager": {"AllGui": "@UI Root"}}}},
         {"template": "mission_ui", "name": "UI Root"},
         {"template": "enemy_soldier", "name": "Sentry", "position": [0, 0.1, 50]},
         {"template": "player_helicopter", "name": "Player", "position": [0, 60, -150], "set": {".": {"PlayerControl": {
           "guibuttons": "@Mission/_Touch Controller", "healthbar": "@UI Root/Health Bar",
           "subcontrolss": "@Mission/Climb Button", "pausebutton": "@GUI/pause",
           "touchcontrrrl": "@Mission/_Touch Controller", "levlfailed": "@UI Root/Failed Panel",
           "HealthText": "@UI Root/Health Bar/Value", "HealthImage": "@UI Root/Health Bar/Fill"}}}})";
  auto write = [&](const std::string& extra) {
    sf::test::GroundBattle::writeScene(dir.path(), base + extra);
    std::filesystem::rename(dir.path() / "scenes" / "Battle.json", dir.path() / "scenes" / "Desert.json");
  };
  write("");
  sf::test::expectCampaignSceneReady("Desert", g_faultData);

  struct Case {
    const char* what;
    std::string extra;
    const char* message;
  };
  const Case cases[] = {
      {"a soldier off the edge of the ground", R"(, {"template": "enemy_soldier", "name": "Lost", "position": [190, 0.1, 0]})",
       "outside the flyable area"},
      {"a tank under a concrete roof", R"(, {"template": "enemy_tank", "name": "Hidden", "position": [60, 0.1, 0]},
          {"name": "Roof", "position": [60, 6, 0], "components": [{"type": "BoxCollider", "fields": {"size": [24, 1, 24]}}]})",
       "hidden from every point of the band"},
      {"a target with no damage relay", R"(, {"name": "Crate", "tag": "Enemy", "position": [30, 1, 30],
          "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2]}}]})",
       "registered enemies and enemies in the scene differ"},
      {"a gun on a tower as high as the band", R"(, {"template": "enemy_aa_gun", "name": "High", "position": [0, 45, 0]})",
       "a ground target as high as the band"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.extra);
    EXPECT_NONFATAL_FAILURE(sf::test::expectCampaignSceneReady("Desert", g_faultData), c.message);
  }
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
