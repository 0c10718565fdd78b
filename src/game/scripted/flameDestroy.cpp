/*
 * Creation stamps the time and derives seakTime; setLife replaces life and stamps again.
 */
#include "game/scripted/flameDestroy.h"

using namespace sf;

namespace scripted {

void flameDestroy::onCreate() {
  spawnTime = float(time::now());
  seakTime = life * 0.4f;
}

void flameDestroy::setLife(float mylife) {
  life = mylife;
  spawnTime = float(time::now());
}

}  // namespace scripted
