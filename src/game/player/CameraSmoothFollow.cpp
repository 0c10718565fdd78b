#include "game/player/CameraSmoothFollow.h"

using namespace sf;

void CameraSmoothFollow::followPoints(Object& target, Vec3& follow, Vec3& look) const {
  Vec3 p = target.position(), f = target.forward(), u = target.up();
  look = p + f * Offset.x;
  follow = p + (-f + u * Offset.y) * Offset.z;
}

void CameraSmoothFollow::onCreate() {
  if (Object* target = Target.get()) {
    Vec3 q, look;
    followPoints(*target, q, look);
    object().setPosition(q);
    object().lookAt(look, kUp);
  }
}

void CameraSmoothFollow::onStep() {
  Object* target = Target.get();
  if (!target) return;
  Object& self = object();
  Vec3 p = target->position(), q, look;
  followPoints(*target, q, look);
  self.lookAt(look, kUp);
  float d = distance(self.position(), q);
  Vec3 next = lerp(self.position(), q, d * time::delta());
  // Flying backward brings the helicopter toward the camera faster than the approach above backs
  // away: never let it come closer than the follow point is.
  float keep = distance(q, p), now = distance(next, p);
  if (now < keep && now > 1e-4f) next = p + (next - p) * (keep / now);
  self.setPosition(next);
}
