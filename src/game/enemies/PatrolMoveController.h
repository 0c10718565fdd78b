// Moves its object along a PatrolRoute at constant speed, turning smoothly toward the next waypoint.
#pragma once

#include "game/enemies/PatrolRoute.h"

namespace sf {

class PatrolMoveController : public Component {
 public:
  Ref<PatrolRoute> patrolRoute;
  float patrolPointRadius = 0.5f;
  float moveSpeed = 10;      // units per second along the forward axis
  float angularSpeed = 0.3f;  // fraction of the remaining turn per second

  void onStart() override;
  void onFrame() override;

  int nextPatrolPoint() const { return cursor.nextPatrolPoint; }
  int patrolDirection() const { return cursor.patrolDirection; }

 private:
  Ref<Object> character;
  PatrolCursor cursor;
};

/// One frame of route following for any follower (also the patrol helicopter's and the trucks'):
/// advances `cursor` when the waypoint is reached, turns toward it by `angularSpeed` x dt and
/// returns the direction to the waypoint that was the target at the start of the frame (zero when
/// there is none or the follower stands on it).
Vec3 followPatrolRoute(Object& self, PatrolRoute& route, PatrolCursor& cursor, float radius, float moveSpeed,
                       float angularSpeed, float dt);

/// Turns `self` toward `dir` by the fraction t (clamped to 0..1); a zero direction keeps the rotation.
void turnToward(Object& self, Vec3 dir, float t);

}  // namespace sf
