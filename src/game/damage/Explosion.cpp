/*
 * At creation, finds the colliders within Radius, plays one random sound if the list has one, and
 * pushes the rigid bodies on those colliders' objects.
 */
#include "game/damage/Explosion.h"

#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

void Explosion::onCreate() {
  const Vec3 centre = object().position();
  std::vector<Collider*> hits = physics::overlapSphere(centre, float(Radius));
  if (!Sounds.empty()) {
    // For ints the upper bound is exclusive: 3 sounds give an index from 0 to 2.
    const AudioClip& clip = Sounds[size_t(sf::random().range(0, int(Sounds.size())))];
    if (clip) audio::playClipAtPoint(clip, centre);
  }
  for (Collider* c : hits) {
    if (c->object().tag() == "Player") continue;  // the helicopter flies by its own model
    if (auto* rb = c->object().getComponent<Rigidbody>())
      rb->addExplosionForce(float(Force), centre, float(Radius), 3.0f);
  }
}
