#include "game/enemies/SetFlyFlag.h"

using namespace sf;

void SetFlyFlag::onStart() {
  if (!mplayer) mplayer = findObject("Player");
}

void SetFlyFlag::onFrame() {
  Object* p = mplayer.get();
  if (!p) return;  // no player, nothing to launch at; jets already up carry on
  if (distance(p->position(), object().position()) < kLaunchDistance && !activeFlag) activeFlag = true;
  if (!activeFlag || activeFlag1) return;
  for (int i = 0; i < int(f16_carrier.size()); ++i) Setstarttime(i);
  activeFlag1 = true;
}

void SetFlyFlag::Setstarttime(int idx) { startRoutine("SetFly", Value(idx)); }

Routine SetFlyFlag::SetFly(int idx) {
  co_await WaitSeconds(double(idx) * kLaunchSpacing);
  if (idx < 0 || idx >= int(f16_carrier.size())) co_return;
  // A jet shot down on the deck before its turn is skipped; the others keep their times.
  if (Object* jet = f16_carrier[size_t(idx)].get()) jet->sendMessage("SetStart");
}
