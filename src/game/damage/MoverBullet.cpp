/*
 * Schedules the bullet's removal at creation, then steers its Rigidbody and raises Speed step by
 * step.
 */
#include "game/damage/MoverBullet.h"

#include "platform/physics.h"

using namespace sf;

void MoverBullet::onCreate() { destroy(&object(), float(Lifetime)); }

void MoverBullet::onStep() {
  auto* rb = getComponent<Rigidbody>();
  if (!rb) return;
  if (RigidbodyProjectile) {
    rb->setVelocity(object().forward() * (Speed * time::delta()));
  } else {
    Vec3 v = rb->velocity();
    if (length(v) > 0) object().setForward(normalize(v));
  }
  // The last rise can pass SpeedMax: with a limit of 80, 79 and SpeedMult 3 give 88.
  if (Speed < SpeedMax) Speed += SpeedMult * SpeedMult;
}
