// The campaign's ground scenes load as missions ready to fly: the player, and enemies that all
// count toward the clear and can all be reached from the helicopter's altitude band.
#include "support/campaign_check.h"

namespace {

TEST(CampaignGround, EveryGroundSceneIsReadyToFly) {
  for (const char* scene : {"Sea", "Desert", "ArabianCity", "Snow", "Snow 1"}) sf::test::expectCampaignSceneReady(scene);
}

}  // namespace
