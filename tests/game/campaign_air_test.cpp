// The campaign's air and night scenes load as missions ready to fly: the player, and enemies
// (aircraft with their relays, and in "Sea 2" and "DarkOcean 1" ground and sea targets) that all
// count toward the clear and can all be reached from the helicopter's altitude band; and each hard
// mission can be cleared with its allowance.
#include <cstdio>

#include "support/campaign_check.h"

namespace {

const char* const kScenes[] = {"DarkOcean", "Sea 1", "Desert 1", "Sea 2", "DarkOcean 1"};

TEST(CampaignAir, EveryAirSceneIsReadyToFly) {
  for (const char* scene : kScenes) sf::test::expectCampaignSceneReady(scene);
}

TEST(CampaignAir, EveryHardMissionClearsWithinItsAllowance) {
  for (const char* scene : kScenes) {
    sf::test::ClearRun r = sf::test::expectCampaignSceneClearable(scene);
    std::printf("%-12s cleared %d in %.0f s: %d rockets, %d guided missiles, health %.0f left\n", scene, r.cleared,
                double(r.seconds), r.rockets, r.missiles, double(r.health));
  }
}

}  // namespace
