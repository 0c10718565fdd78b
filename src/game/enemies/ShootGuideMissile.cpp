#include "game/enemies/ShootGuideMissile.h"

using namespace sf;

void ShootGuideMissile::onFrame() {
  if (!shootable) return;
  const float now = float(time::now());
  if (now - lastShootTime <= shootInterval) return;
  Object* at = shootPos.get();
  if (!at || missile.empty()) return;
  instantiate(missile, at->position(), at->rotation());
  lastShootTime = now;
}
