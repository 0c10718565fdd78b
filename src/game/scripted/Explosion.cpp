#include "game/scripted/Explosion.h"

#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

namespace scripted {

void Explosion::onCreate() {
  Vec3 at = object().position();
  std::vector<Ref<Rigidbody>> bodies;
  // A blast of no radius reaches nothing (a zero-radius query would still report what contains the point).
  if (Radius > 0)
    for (Collider* c : physics::overlapSphere(at, float(Radius)))
      bodies.push_back(c->attachedRigidbody());
  if (!Sounds.empty()) audio::playClipAtPoint(Sounds[size_t(sf::random().range(0, int(Sounds.size())))], at);
  for (const Ref<Rigidbody>& b : bodies)
    if (Rigidbody* body = b.get()) body->addExplosionForce(float(Force), at, float(Radius), 3.0f);
}

}  // namespace scripted
