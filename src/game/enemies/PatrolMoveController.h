// Moves its object along a PatrolRoute at constant speed, turning smoothly toward the next waypoint;
// a follower with guns leaves its route to close in on a player it has noticed.
#pragma once

#include "game/enemies/PatrolRoute.h"

namespace sf {

/// How a route follower with guns comes for the player: it leaves its route for a player it has
/// noticed (within `noticeDistance`, or anywhere once the mission's search is on) and makes for it
/// until it stands within `standoff` of the point below: a vehicle over any slope it can climb,
/// a boat never onto land.
struct CloseIn {
  float noticeDistance = 0;  // 0: it never leaves its route
  float standoff = 0;
  bool water = false;
  /// One frame of it: true when the follower is closing in (turned and, where it may, moved) and
  /// the route waits.
  bool step(Object& self, Object* player, float moveSpeed, float angularSpeed, float dt);

  /// A boat that meets land goes back to its route for this long before it tries again.
  static constexpr float kYieldSeconds = 8;
  float yieldUntil = -1;  // game time
  /// Once out on a search it keeps coming this long, or until the player is in reach.
  static constexpr float kSearchSeconds = 60;
  float searchUntil = -1;  // game time
  bool offFlat = false;   // a vehicle that has driven onto a slope follows the ground from then on
  float clearance = NAN;  // how high the vehicle stands above the ground, as placed
  /// After a move along the route: a vehicle that has left its flat ground keeps to the ground.
  void settle(Object& self, float dt);
};

/// The close-in of a follower by the reach of the guns among its children (scaled by the
/// difficulty's notice range); none without guns.
CloseIn closeInFor(Object& follower, bool water);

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
  bool closingIn() const { return closingIn_; }

 private:
  Ref<Object> character;
  Ref<Object> player_;
  PatrolCursor cursor;
  CloseIn closeIn_;
  bool closingIn_ = false;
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
