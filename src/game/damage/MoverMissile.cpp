/*
 * Each step replaces the velocity with the forward push plus fresh random noise, while onFrame
 * watches the clock for the final explosion.
 */
#include "game/damage/MoverMissile.h"

#include "game/damage/Damage.h"
#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

void MoverMissile::onCreate() {
  timeCount = float(time::now());
  destroy(&object(), LifeTime);
}

void MoverMissile::onStep() {
  auto* rb = getComponent<Rigidbody>();
  if (!rb) return;
  Random& r = sf::random();
  Vec3 noise{r.range(-Noise.x, Noise.x), r.range(-Noise.y, Noise.y), r.range(-Noise.z, Noise.z)};
  rb->setVelocity(object().forward() * (Speed * time::delta()) + noise);
  // Spin picked up from a contact would turn the nose, and the course with it.
  rb->setAngularVelocity(Vec3(0));
}

void MoverMissile::onFrame() {
  // With LifeTime 5 this holds from 4.5 s on, ahead of the removal scheduled at creation.
  if (time::now() >= double(timeCount) + double(LifeTime) - 0.5)
    if (auto* d = getComponent<Damage>()) d->Active();
}
