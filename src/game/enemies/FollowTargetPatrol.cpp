// Follows the player and spins.
#include "game/enemies/FollowTargetPatrol.h"

#include "platform/engine.h"

namespace sf {

void FollowTargetPatrol::onCreate() {
  // A player assigned beforehand is kept; the search by name runs only once, so a player created
  // later is not found.
  if (!player) player = Ref<Object>(findObject("Player"));
}

void FollowTargetPatrol::onFrame() {
  Object* p = player.get();
  if (!p) return;
  object().setPosition(p->position());
  object().rotate(kUp, rotateSpeed * time::delta(), Space::Self);
}

}  // namespace sf
