// Guided missile launcher.
#include "game/enemies/ShootGuideMissile.h"

#include "game/damage/WeaponBase.h"
#include "game/state/Difficulty.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace sf {

void ShootGuideMissile::onFrame() {
  if (!shootable || time::delta() == 0) return;
  const float now = float(time::now());
  if (now - lastShootTime <= shootInterval / difficulty::current().fireRate) return;
  // Whatever it launches homes: none in the mission's opening seconds.
  if (TvGamePlayManager::enemyMissilesHeld()) return;
  Object* from = shootPos.get();
  if (!from || missile.empty()) return;  // nowhere to launch from: nothing fired, nothing counted
  Quat rot = from->rotation();
  Object* aimed = target.get();
  if (aimed && aimed->isDestroying()) aimed = nullptr;
  if (aimed) rot = lookRotation(aimed->position() - from->position(), kUp);
  Object* shot = instantiate(missile, from->position(), rot);
  if (shot && aimed)
    if (auto* mover = shot->getComponent<WeaponBase>()) mover->Target = aimed;
  lastShootTime = now;
  if (auto* s = getComponent<AudioSource>(); s && s->clip) s->playOneShot(s->clip);
}

}  // namespace sf
