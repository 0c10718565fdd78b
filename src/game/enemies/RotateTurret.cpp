// Turret yaw toward the player.
#include "game/enemies/RotateTurret.h"

#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
#include "game/state/GlobalGameState.h"
#include "platform/engine.h"

namespace sf {

float rangeOfKind(int kind) {
  if (kind == 0) return GlobalGameState::S_DESTROYRANGE;
  if (kind == 1) return GlobalGameState::S_BOATRANGE;
  return 0;
}

void RotateTurret::onStart() {
  player = enemy::resolvePlayer(player);
  // Worked out once, so a later change of difficulty does not reach a started turret.
  shootableDistance = rangeOfKind(kind) * difficulty::current().noticeRange;
}

void RotateTurret::onFrame() {
  Object* p = player.get();
  if (!p) return;
  Object& self = object();
  // Height counts toward the range, though the turn below ignores it.
  if (distance(self.position(), p->position()) > shootableDistance) return;
  deltaPos = {p->position().x - self.position().x, 0, p->position().z - self.position().z};
  // A player straight above or below gives no heading to turn to.
  if (normalize(deltaPos) == Vec3(0)) return;
  // Turns by a share of the angle left, 0.16 for a 0.02 s frame, so the swing slows as it lines
  // up.
  self.setRotation(slerp(self.rotation(), lookRotation(deltaPos, self.up()), 8 * time::delta()));
}

}  // namespace sf
