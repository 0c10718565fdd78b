#include "game/state/level_lock_unlock.h"

#include "platform/ads.h"

using namespace sf;

void level_lock_unlock::onCreate() {
  int n = prefs::getInt("ClearedLevels", 1);
  // Only images that exist are touched, whatever the stored value says.
  for (int i = 1; i < n && i < int(Image.size()); ++i)
    if (Object* o = Image[size_t(i)].get()) o->setActive(false);
  ads::showBanner();
}
