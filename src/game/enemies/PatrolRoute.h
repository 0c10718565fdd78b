// Hand-placed routes: a PatrolRoute owns an ordered list of PatrolPoint waypoints, travelled as a
// loop or back and forth; PatrolCursor is the waypoint-advance rule every route follower shares.
#pragma once

#include <vector>

#include "platform/object.h"

namespace sf {

/// One waypoint; `position` is its world position, captured when it is created and refreshed by
/// PatrolRoute::GetClosestPatrolPoint (moving the object later does not move a follower's target).
class PatrolPoint : public Component {
 public:
  Vec3 position{};
  void onCreate() override;
};

class PatrolRoute : public Component {
 public:
  bool pingPong = false;
  std::vector<Ref<PatrolPoint>> patrolPoints;
  Color WaypointsColor{1, 0, 0, 1};
  bool drawGizmos = true;

  void Register(Object* go);
  void UnRegister(Object* go);
  /// The waypoint a follower standing at `pos` starts toward: the nearest one, or the one after it
  /// when the nearest lies behind with respect to the direction of travel.
  int GetClosestPatrolPoint(Vec3 pos);
  /// Index of the first entry that is `point`, or -1.
  int GetIndexOfPatrolPoint(const PatrolPoint* point) const;
  /// Route authoring: a new waypoint "PatrolPoint<index>" between its neighbours (or beyond the end
  /// of a back-and-forth route); `index` in 0..count.
  Object* InsertPatrolPointAt(int index);
  /// Removes entry `index` (0..count-1) and destroys its waypoint.
  void RemovePatrolPointAt(int index);

  int count() const { return int(patrolPoints.size()); }
  /// The waypoint at `i`, or null when `i` is out of the list or its entry is missing.
  PatrolPoint* pointAt(int i) const;
  const std::vector<Ref<Object>>& patrollers() const { return activePatrollers; }

  /// Draws the route with the debug lines while they are switched on.
  void onLateFrame() override;

 private:
  std::vector<Ref<Object>> activePatrollers;
};

/// Which waypoint a follower approaches and in which direction it walks the list.
struct PatrolCursor {
  int nextPatrolPoint = 0;
  int patrolDirection = 1;
  /// Steps to the following waypoint: wraps on a loop, turns at the ends of a back-and-forth route.
  /// Never leaves 0..count-1 (a back-and-forth route of one point stays on it).
  void advance(int count, bool pingPong);
};

/// True when a follower at `pos` heading along `forward` has reached a waypoint at `target`: inside
/// `radius`, or behind it (past it) and inside the turning radius, where a constant-speed follower
/// with a proportional turn would otherwise circle it for ever.
bool patrolPointReached(Vec3 pos, Vec3 forward, Vec3 target, float radius, float turningRadius);

}  // namespace sf
