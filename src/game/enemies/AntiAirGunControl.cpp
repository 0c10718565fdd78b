// Anti-aircraft gun aim.
#include "game/enemies/AntiAirGunControl.h"

#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "platform/engine.h"

namespace sf {

void AntiAirGunControl::onStart() {
  player = enemy::resolvePlayer(player);
  myTransform = Ref<Object>(&object());
  shootableDistance *= difficulty::current().noticeRange;
}

void AntiAirGunControl::onFrame() {
  Object* p = player.get();
  if (!p) return;
  Object& self = object();
  if (distance(self.position(), p->position()) > shootableDistance) return;
  deltaPos = p->position() - self.position();
  deltaPos1 = {deltaPos.x, 0, deltaPos.z};
  // Straight above the gun there is no yaw to turn to: keep the last one.
  if (normalize(deltaPos1) != Vec3(0)) newRot = lookRotation(deltaPos1, self.up());
  if (Object* body = gunBody.get(); body && newRot != Quat(0, 0, 0, 0))
    body->setRotation(slerp(body->rotation(), newRot, 8 * time::delta()));
  if (Object* barrel = gunTurret.get()) barrel->lookAt(p->position());
}

}  // namespace sf
