/*
 * Frees the gun's parts at the blame step; the death step explodes, switches off aiming, relay and
 * guns, then schedules the removal.
 */
#include "game/damage/AntiAirGunDestroyer.h"

#include "game/damage/DamageControl.h"
#include "game/damage/parts.h"

using namespace sf;

void AntiAirGunDestroyer::blameStep() { damage::freeBodies(object()); }

void AntiAirGunDestroyer::deathStep() {
  explodeAtBlamePoints();
  damage::disableNamed(&object(), "AntiAirGunControl");
  if (auto* relay = getComponent<DamageControl>()) relay->setEnabled(false);
  disableGuns();
  destroy(&object(), 10);
}
