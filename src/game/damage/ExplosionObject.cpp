#include "game/damage/ExplosionObject.h"

#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

void ExplosionObject::onCreate() {
  if (Debris.empty() || Num < 1) return;
  Random& r = sf::random();
  for (int n = 0; n < Num; ++n) {
    Vec3 offset{float(r.range(-10, 10)) / 10, float(r.range(-10, 20)) / 10, float(r.range(-10, 10)) / 10};
    Object* piece = instantiate(Debris, object().position() + offset, object().rotation());
    if (!piece) continue;
    destroy(piece, LifeTimeObject);
    // A random size needs a range of at least one whole number; below that the set size holds.
    int s = RandomScale && Scale > 1 ? r.range(1, Scale) : Scale;
    if (s >= 1) piece->setLocalScale(Vec3(float(s)));
    if (auto* rb = piece->getComponent<Rigidbody>())
      rb->addForce(Vec3(r.range(-Force.x, Force.x), r.range(-Force.y, Force.y), r.range(-Force.z, Force.z)));
  }
}
