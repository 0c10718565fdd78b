// Guided missile launcher.
#include "game/enemies/ShootGuideMissile.h"

#include "platform/audio.h"
#include "platform/engine.h"

namespace sf {

void ShootGuideMissile::onFrame() {
  if (!shootable || time::delta() == 0) return;
  const float now = float(time::now());
  if (now - lastShootTime <= shootInterval) return;
  Object* from = shootPos.get();
  if (!from || missile.empty()) return;  // nowhere to launch from: nothing fired, nothing counted
  instantiate(missile, from->position(), from->rotation());
  lastShootTime = now;
  if (auto* s = getComponent<AudioSource>(); s && s->clip) s->playOneShot(s->clip);
}

}  // namespace sf
