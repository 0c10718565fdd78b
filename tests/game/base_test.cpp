// The friendly base of "DarkOcean": enemy rounds that strike its buildings drain its health and
// show on the HUD's BASE bar, raiders over it put their rockets into it, and losing it fails the
// mission as a death does.
#include <cstdio>

#include "game/base/BaseRaider.h"
#include "game/base/BaseStructure.h"
#include "game/base/FriendlyBase.h"
#include "game/state/GlobalGameState.h"
#include "support/campaign_check.h"

using namespace sf;
using G = GlobalGameState;

namespace {

FriendlyBase* base() {
  Object* o = findObject("Friendly Base");
  return o ? o->getComponent<FriendlyBase>() : nullptr;
}

TEST(FriendlyBaseProbe, IgnoredRaiders) {
  for (int mission : {13, 15}) {
    for (bool onlyRaiders : {false, true}) {
      auto engine = test::openCampaignMission("DarkOcean", mission);
      ASSERT_TRUE(engine);
      if (onlyRaiders)
        for (Object* o : findAllWithTag("AirEnemy"))
          if (!o->getComponent<BaseRaider>()) destroy(o);
      FriendlyBase* fb = base();
      ASSERT_TRUE(fb);
      double t = 0;
      int last = -1;
      for (; t < 400 && !fb->lost(); t += 1.0 / 60) {
        G::myhealth = G::maxHealth;
        engine->runFrame(1.0 / 60);
        int pct = int(fb->share() * 10);
        if (pct != last) std::printf("m%d only=%d t=%.0f share=%.2f\n", mission, onlyRaiders, t, fb->share()), last = pct;
      }
      std::printf("mission %d only raiders %d: lost=%d at %.0f s\n", mission, onlyRaiders, fb->lost(), t);
    }
  }
}

}  // namespace
