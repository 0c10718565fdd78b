#include "game/player/CameraSmoothFollow.h"

using namespace sf;

void CameraSmoothFollow::onStep() {
  Object* target = Target.get();
  if (!target) return;
  Object& self = object();
  Vec3 p = target->position(), f = target->forward(), u = target->up();
  self.lookAt(p + f * Offset.x, kUp);
  Vec3 q = p + (-f + u * Offset.y) * Offset.z;
  float d = distance(self.position(), q);
  self.setPosition(lerp(self.position(), q, d * time::delta()));
}
