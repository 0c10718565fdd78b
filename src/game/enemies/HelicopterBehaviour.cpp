#include "game/enemies/HelicopterBehaviour.h"

#include "game/enemies/HelicopterBehaviourF.h"
#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "platform/engine.h"

using namespace sf;

void HelicopterBehaviour::onStart() {
  character = Ref<Object>(&object());
  // The target first: a helicopter without a route still knows whom it will attack.
  if (!Target) Target = findObject("Player");
  if (PatrolRoute* r = patrolRoute.get()) {
    Object* p = object().parent();
    r->Register(p ? p : &object());
  }
}

void HelicopterBehaviour::onFrame() {
  PatrolRoute* r = patrolRoute.get();
  Object* t = Target.get();
  Object* self = character.get();
  if (!r || r->count() == 0 || !t || !self) return;
  const float d = distance(self->position(), t->position());
  const float notice = difficulty::current().noticeRange;
  // Once the mission's enemies go searching, the patrol goes for the player wherever it is.
  const bool search = enemy::searching();
  if (d > kDormantDistance * notice && !search) return;
  if (d < kHandOverDistance * notice || search) {
    // Hand over only to an attack behaviour that is there; without one the helicopter patrols on.
    if (auto* attack = getComponent<HelicopterBehaviourF>()) {
      attack->setEnabled(true);
      setEnabled(false);
    }
  }
  const float dt = time::delta();
  followPatrolRoute(*self, *r, cursor, patrolPointRadius, moveSpeed, angularSpeed, dt);
  self->translate(kForward * (moveSpeed * dt), Space::Self);
}
