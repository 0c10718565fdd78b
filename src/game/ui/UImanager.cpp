/*
 * Shows one pair of weapon objects and hides the other two pairs on every frame a flag is up; with
 * all flags down it touches nothing.
 */
#include "game/ui/UImanager.h"

using namespace sf;

namespace {
void set(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->setActive(on);
}
}  // namespace

void UImanager::onFrame() {
  // With several flags up, the last one applied wins.
  if (erocket) {
    set(easyAirToAir, true), set(easyRocketMisile, true);
    set(MediumAirToAir, false), set(MediumRocketMisile, false), set(hardAirToAir, false), set(hardRocketMisile, false);
  }
  // Each block writes all six objects, so erocket together with Mrocket ends on the medium pair.
  if (Mrocket) {
    set(MediumRocketMisile, true), set(MediumAirToAir, true);
    set(easyRocketMisile, false), set(hardAirToAir, false), set(easyAirToAir, false), set(hardRocketMisile, false);
  }
  if (Hrocket) {
    set(hardRocketMisile, true), set(hardAirToAir, true);
    set(MediumRocketMisile, false), set(MediumAirToAir, false), set(easyRocketMisile, false), set(easyAirToAir, false);
  }
}
