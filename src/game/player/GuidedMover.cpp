/*
 * Flies a missile on two clocks: physics steps push it along its nose, while frames turn the nose
 * toward aimPoint() and drop a target whose conePoint() has left the cone. Subclasses supply those
 * points. A seeker refills Target through seek(), and Damage is triggered shortly before the
 * scheduled destruction.
 */
#include "game/player/GuidedMover.h"

#include <algorithm>

#include "game/damage/Damage.h"
#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

void GuidedMover::onCreate() {
  timeCount = float(time::now());
  destroy(&object(), LifeTime);
}

void GuidedMover::onStep() {
  auto* rb = getComponent<Rigidbody>();
  if (rb) {
    Random& r = sf::random();
    Vec3 noise{r.range(-Noise.x, Noise.x), r.range(-Noise.y, Noise.y), r.range(-Noise.z, Noise.z)};
    rb->setVelocity(object().forward() * (Speed * time::delta()) + noise);
  }
  if (Speed < SpeedMax) Speed += SpeedMult * time::delta();
}

namespace {
// Cosine between `forward` and the direction to `point`; 1 when the point is where the missile is.
float coneCos(Vec3 forward, Vec3 from, Vec3 point) {
  Vec3 d = point - from;
  float len = length(d);
  // A zero distance would divide by zero; 1 counts as dead ahead, so the target is kept.
  return len > 0 ? dot(forward, d / len) : 1.0f;
}
}  // namespace

void GuidedMover::onFrame() {
  Object& self = object();
  if (time::now() >= double(timeCount) + double(LifeTime) - 0.5)
    if (auto* d = getComponent<Damage>()) d->Active();

  if (Object* t = Target.get()) {
    Vec3 aim = aimPoint(*t) - self.position();
    if (length(aim) > 0) {
      // At Damping 3 a 0.02 s frame covers 0.06 of the remaining turn; the cap stops a long frame
      // from overshooting.
      float f = std::min(time::delta() * Damping, 1.0f);
      self.setRotation(slerp(self.rotation(), lookRotation(aim, kUp), f));
    }
    if (coneCos(self.forward(), self.position(), conePoint(*t)) < TargetLockDirection) {
      Target.reset();
      lostTarget();
    }
  }

  if (Seeker) seek();
  // Cleared after seek(), so a seeker that loses its own find searches again on the next frame.
  if (!Target) locked = false;
}

void GuidedMover::seek() {
  // Counts frames, not seconds: with DurationLock at 40, the first 41 calls only count.
  if (timetorock <= DurationLock) {
    ++timetorock;
    return;
  }
  if (locked || Target) return;
  Object& self = object();
  float best = float(2147483647);
  for (const std::string& tag : TargetTag) {
    findAllWithTag(tag, tagged_);
    for (Object* o : tagged_) {
      if (skipsDestroyed() && o->isDestroying()) continue;
      float c = coneCos(self.forward(), self.position(), o->position());
      float d = distance(self.position(), o->position());
      if (c >= TargetLockDirection && d < float(DistanceLock)) {
        locked = true;
        if (d < best) {
          Target = o;
          best = d;
        }
      }
    }
  }
}
