/*
 * Plays one random sound, then spawns Num pieces of debris, each with its own offset, size and
 * push.
 */
#include "game/scripted/ExplosionObject.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

namespace scripted {

void ExplosionObject::onCreate() {
  Object& self = object();
  if (!Sounds.empty()) audio::playClipAtPoint(Sounds[size_t(sf::random().range(0, int(Sounds.size())))], self.position());
  if (Objcet.empty()) return;
  Random& rng = sf::random();
  for (int i = 0; i < Num; ++i) {
    // The upper bounds are exclusive, so after division the pieces start from -1.0 to 0.9 sideways
    // and up to 1.9 above.
    int a = rng.range(-10, 10), b = rng.range(-10, 20), c = rng.range(-10, 10);
    Vec3 offset = Vec3(float(a), float(b), float(c)) / 10.0f;
    Object* piece = instantiate(Objcet, self.position() + offset, self.rotation());
    if (!piece) return;  // a broken template: logged once, not Num times
    // Whole sizes only: Scale 20 gives 1 to 19.
    float f = float(rng.range(1, Scale));
    destroy(piece, LifeTimeObject);
    if (Scale > 0) piece->setLocalScale({f, f, f});
    if (auto* body = piece->getComponent<Rigidbody>()) {
      // Absolute values keep each range in order when a Force component is negative.
      Vec3 lim{std::abs(Force.x), std::abs(Force.y), std::abs(Force.z)};
      float x = rng.range(-lim.x, lim.x), y = rng.range(-lim.y, lim.y), z = rng.range(-lim.z, lim.z);
      body->addForce({x, y, z});
    }
  }
}

}  // namespace scripted
