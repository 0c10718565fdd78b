// Ground vehicles on their routes, stopping for what is ahead.
#include "game/enemies/TruckBehaviours.h"

#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/enemy_aim.h"
#include "platform/engine.h"

namespace sf {

void TruckBehaviours::onStart() {
  mTransform = Ref<Object>(&object());
  player = enemy::resolvePlayer(player);
  if (!dustTrans) {
    Object& self = object();
    for (int i = 0; i < self.childCount(); ++i)
      if (Object* c = self.child(i); c && c->name() == "TireDust") {
        dustTrans = Ref<Object>(c);
        break;
      }
  }
  if (PatrolRoute* r = patrolRoute.get()) {
    Object* parent = object().parent();
    r->Register(parent ? parent : &object());
    cursor.nextPatrolPoint = r->GetClosestPatrolPoint(object().position());
  }
  closeIn_ = closeInFor(object(), false);
}

void TruckBehaviours::onFrame() {
  PatrolRoute* r = patrolRoute.get();
  Object* self = mTransform.get();
  if (!r || !self || r->count() == 0 || !player) return;
  const float dt = time::delta();
  closingIn_ = closeIn_.step(*self, player.get(), moveSpeed, angularSpeed, dt);
  if (closingIn_) return;
  if (moveMode) {
    if (pushing_ > 0) {
      pushing_ -= dt;
    } else if (RaycastHit h; enemy::probe(*self, self->position() + self->up(), self->forward(), kProbeLength, &h) &&
                             !(closeIn_.offFlat && h.tag == "Terrain")) {  // off its flat, a slope is ground to drive on
      waited_ += dt;
      if (waited_ <= maxWaitTime) return;
      waited_ = 0;
      pushing_ = pushOnTime;
    } else {
      waited_ = 0;
    }
  }
  followPatrolRoute(*self, *r, cursor, patrolPointRadius, moveSpeed, angularSpeed, dt);
  self->translate(kForward * (moveSpeed * dt), Space::Self);
  closeIn_.settle(*self, dt);  // back from a chase over the dunes: it drives home on the ground
}

}  // namespace sf
