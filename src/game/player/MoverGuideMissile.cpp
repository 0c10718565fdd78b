/*
 * Takes the object named "Player" as target at creation and stops its own spin on losing it.
 */
#include "game/player/MoverGuideMissile.h"

#include "platform/physics.h"

using namespace sf;

void MoverGuideMissile::onCreate() {
  GuidedMover::onCreate();
  Target = findObject("Player");
}

void MoverGuideMissile::lostTarget() {
  if (auto* rb = getComponent<Rigidbody>()) rb->setAngularVelocity(Vec3(0));
}
