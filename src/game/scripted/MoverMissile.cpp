/*
 * On each physics step, keeps or finds a target, turns the rotation toward it, then sets the
 * velocity along the nose, in that order so that the flight follows the new heading.
 */
#include "game/scripted/MoverMissile.h"

#include "platform/physics.h"

using namespace sf;

namespace scripted {

Object* MoverMissile::findTarget() const {
  Vec3 pos = object().position(), fwd = object().forward();
  Object* best = nullptr;
  float bestDistance = DistanceLock;
  for (const std::string& tag : TargetTag) {
    findAllWithTag(tag, tagged_);
    for (Object* o : tagged_) {
      float d = distance(o->position(), pos);
      // A distance of 0 is excluded because the next line divides by d.
      if (o->isDestroying() || d >= bestDistance || d <= 0) continue;
      // The default 0.5 admits targets up to 60 degrees off the nose.
      if (dot(fwd, (o->position() - pos) / d) < AimDirection) continue;
      best = o;
      bestDistance = d;
    }
  }
  return best;
}

void MoverMissile::onStep() {
  Object& self = object();
  Object* target = Target.get();
  // A held target is not tested again for range or angle.
  if (!target || target->isDestroying()) {
    target = findTarget();
    Target = target;
  }
  if (target) {
    Vec3 to = target->position() - self.position();
    if (length(to) > 1e-3f) self.setRotation(slerp(self.rotation(), lookRotation(to, kUp), Damping * time::delta()));
  }
  if (auto* body = getComponent<Rigidbody>()) body->setVelocity(self.forward() * Speed);
}

}  // namespace scripted
