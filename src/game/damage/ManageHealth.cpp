/*
 * Gives a vessel health by its kind, takes off an amount chosen by the bullet's name on each
 * contact, and runs the death once when none is left. From then on every frame moves the hull
 * through sinkStep until that removes it.
 */
#include "game/damage/ManageHealth.h"

#include "game/damage/ShipDestroyer.h"
#include "game/damage/parts.h"
#include "game/state/GlobalGameState.h"

using namespace sf;

void ManageHealth::onCreate() {
  // Other kinds keep health 0, so their first contact tagged "Bullet" sinks them, whatever its
  // name.
  if (enemykind == 0) health = GlobalGameState::H_DESTROYHEALTH;
  else if (enemykind == 1) health = GlobalGameState::H_BOATHEALTH;
}

void ManageHealth::onFrame() {
  if (deadFlag) damage::sinkStep(object());
}

void ManageHealth::onContactBegin(const Contact& c) {
  Object* other = c.otherBodyObject ? c.otherBodyObject.get() : c.otherObject.get();
  if (!other || other->tag() != "Bullet") return;
  if (other->name() == "bullet_minirocket(Clone)") health -= float(GlobalGameState::MISSILEPOWER);
  else if (other->name() == "bullet_normal(Clone)") health -= float(GlobalGameState::BULLETPOWER);
  // A vessel sinks once; bullets hitting the sinking hull do not blow it up again.
  if (health <= 0 && !deadFlag) Dead();
}

void ManageHealth::Dead() {
  damage::explodeOnHull(object(), explosionEffect, explosionPos);
  // Must come before deadFlag is set, or the kill would go unreported.
  if (!deadFlag) damage::reportKill(object());
  deadFlag = true;
  if (Component* c = damage::componentNamed(&object(), "PatrolMoveController")) destroy(c);
  if (Component* c = damage::findInHierarchy(&object(), "RotateTurret")) destroy(c);
  if (Component* c = damage::findInHierarchy(&object(), "ShootBullet")) destroy(c);
}
