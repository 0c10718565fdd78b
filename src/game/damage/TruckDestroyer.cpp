/*
 * Fills in the two stages that the base class's SetDamage triggers: first stopped and loose, then
 * exploded and removed.
 */
#include "game/damage/TruckDestroyer.h"

#include "game/damage/parts.h"

using namespace sf;

void TruckDestroyer::blameStep() {
  damage::disableNamed(&object(), "TruckBehaviours");
  damage::freeBodies(object());
}

void TruckDestroyer::deathStep() {
  explodeAtBlamePoints();
  disableGuns();
  for (const Ref<Object>& t : turret) damage::disableNamed(t.get(), "RotateTurret");
  // With a blameHealth of 0, a hit to exactly 0 skips the damaged stage, so the behaviour is
  // switched off here too.
  damage::disableNamed(&object(), "TruckBehaviours");
  destroy(&object(), 6);
}
