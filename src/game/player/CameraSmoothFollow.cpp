#include "game/player/CameraSmoothFollow.h"

using namespace sf;

void CameraSmoothFollow::onStep() {
  Object* target = Target.get();
  if (!target || !myTransform) return;
  Vec3 p = target->position(), f = target->forward(), u = target->up();
  myTransform->lookAt(p + f * Offset.x, kUp);
  Vec3 q = p + (-f + u * Offset.y) * Offset.z;
  float d = distance(myTransform->position(), q);
  myTransform->setPosition(lerp(myTransform->position(), q, d * time::delta()));
}
