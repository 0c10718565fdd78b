// Route following: the waypoint-advance rule and the proportional turn.
#include "game/enemies/PatrolMoveController.h"

#include <limits>

#include "platform/engine.h"

namespace sf {

// The clamp keeps a long frame from turning past the goal.
void turnToward(Object& self, Vec3 dir, float t) {
  Vec3 n = normalize(dir);
  if (n == Vec3(0)) return;
  self.setRotation(nlerp(self.rotation(), lookRotation(n, kUp), clamp01(t)));
}

// The waypoint under the cursor, after stepping over missing entries.
static PatrolPoint* skipMissing(const PatrolRoute& route, PatrolCursor& cursor) {
  PatrolPoint* p = route.pointAt(cursor.nextPatrolPoint);
  // Limiting the tries to the route's length lets a route with only missing entries end in null
  // instead of looping for ever.
  for (int tries = 0; !p && tries < route.count(); ++tries) {
    cursor.advance(route.count(), route.pingPong);
    p = route.pointAt(cursor.nextPatrolPoint);
  }
  return p;
}

Vec3 followPatrolRoute(Object& self, PatrolRoute& route, PatrolCursor& cursor, float radius, float moveSpeed,
                       float angularSpeed, float dt) {
  const int n = route.count();
  if (n == 0) return Vec3(0);
  // The list can shrink while a follower is under way, so a stale index starts over at the first
  // waypoint.
  if (cursor.nextPatrolPoint < 0 || cursor.nextPatrolPoint >= n) cursor.nextPatrolPoint = 0;
  PatrolPoint* target = skipMissing(route, cursor);
  if (!target) return Vec3(0);  // only missing waypoints: hold the course
  Vec3 pos = self.position();
  Vec3 d = target->position - pos;
  // With the defaults 10 / 0.3 gives about 33 units. Without any turning the radius is infinite,
  // so every waypoint that falls behind counts as reached.
  const float turningRadius =
      angularSpeed > 0 ? moveSpeed / angularSpeed : std::numeric_limits<float>::infinity();
  if (patrolPointReached(pos, self.forward(), target->position, radius, turningRadius)) {
    cursor.advance(n, route.pingPong);
    skipMissing(route, cursor);
  }
  // Uses the offset taken before the cursor moved on, so the turn toward a new waypoint begins one
  // frame later.
  turnToward(self, d, angularSpeed * dt);
  return d;
}

void PatrolMoveController::onStart() {
  character = Ref<Object>(&object());
  if (PatrolRoute* r = patrolRoute.get()) {
    Object* p = object().parent();
    r->Register(p ? p : &object());
    cursor.nextPatrolPoint = r->GetClosestPatrolPoint(object().position());
  }
}

void PatrolMoveController::onFrame() {
  PatrolRoute* r = patrolRoute.get();
  Object* self = character.get();
  if (!r || !self || r->count() == 0) return;
  const float dt = time::delta();
  followPatrolRoute(*self, *r, cursor, patrolPointRadius, moveSpeed, angularSpeed, dt);
  // Follows the turn, so the step already goes along the new heading.
  self->translate(kForward * (moveSpeed * dt), Space::Self);
}

}  // namespace sf
