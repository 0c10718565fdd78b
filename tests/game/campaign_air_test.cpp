// The campaign's air and night scenes load as missions ready to fly: the player, and enemies
// (aircraft with their relays, and in "Sea 2" and "DarkOcean 1" ground and sea targets) that all
// count toward the clear and can all be reached from the helicopter's altitude band.
#include "support/campaign_check.h"

namespace {

TEST(CampaignAir, EveryAirSceneIsReadyToFly) {
  for (const char* scene : {"DarkOcean", "Sea 1", "Desert 1", "Sea 2", "DarkOcean 1"})
    sf::test::expectCampaignSceneReady(scene);
}

}  // namespace
