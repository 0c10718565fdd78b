// Routes and waypoints: start point, advance rule, authoring and debug drawing.
#include "game/enemies/PatrolRoute.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/engine.h"
#include "platform/render.h"

namespace sf {

void PatrolPoint::onCreate() { position = object().position(); }

void PatrolRoute::Register(Object* go) { activePatrollers.push_back(Ref<Object>(go)); }

void PatrolRoute::UnRegister(Object* go) {
  // Removes one entry per call; an object registered twice stays listed until it is unregistered
  // twice.
  auto it = std::find(activePatrollers.begin(), activePatrollers.end(), Ref<Object>(go));
  if (it != activePatrollers.end()) activePatrollers.erase(it);
}

PatrolPoint* PatrolRoute::pointAt(int i) const {
  if (i < 0 || i >= count()) return nullptr;
  return patrolPoints[size_t(i)].get();
}

int PatrolRoute::GetClosestPatrolPoint(Vec3 pos) {
  const int n = count();
  if (n == 0) return 0;
  int best = 0;
  float bestSq = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) {
    PatrolPoint* p = pointAt(i);
    if (!p) continue;  // a missing entry is never a start point
    p->position = p->object().position();
    Vec3 d = p->position - pos;
    float sq = dot(d, d);
    if (sq < bestSq) {
      bestSq = sq;
      best = i;
    }
  }
  // The end of a back-and-forth route has no following waypoint to compare with.
  if (pingPong && best >= n - 1) return best;
  const int next = (best + 1) % n;
  PatrolPoint* c = pointAt(best);
  PatrolPoint* after = pointAt(next);
  // Example with waypoints at x = 0 and 10: from x = 3 the nearest is 0, but it lies opposite to
  // the direction of travel, the angle is 180 and the second is chosen. From x = -3 the angle is 0
  // and the first stays.
  if (!c || !after) return best;
  // angle() gives 0 for a zero segment (a single point), which keeps c.
  float a = angle(after->position - c->position, c->position - pos);
  return a > 120.0f ? next : best;
}

int PatrolRoute::GetIndexOfPatrolPoint(const PatrolPoint* point) const {
  for (int i = 0; i < count(); ++i)
    if (point && patrolPoints[size_t(i)].id() == point->id()) return i;
  return -1;
}

Object* PatrolRoute::InsertPatrolPointAt(int index) {
  const int n = count();
  index = std::clamp(index, 0, n);
  Object* o = createObject("PatrolPoint" + std::to_string(index));
  o->setParent(&object(), false);
  // A missing neighbour is replaced by the route object's own position, so a gap in the list
  // cannot stop the insertion.
  auto at = [this](int k) {
    PatrolPoint* p = pointAt(k);
    return p ? p->object().position() : object().position();
  };
  // Beyond an end of a back-and-forth route the last segment is repeated: points at x = 0 and 10
  // give -10 in front or 20 behind. Otherwise the new point lies halfway between its neighbours.
  Vec3 where;
  int insertAt = index;
  if (n == 0) {
    where = object().position();
  } else if (pingPong && n >= 2 && (index == 0 || index >= n)) {
    where = index == 0 ? 2.0f * at(0) - at(1) : 2.0f * at(n - 1) - at(n - 2);
  } else {
    // On a loop, inserting at the end means between last and first: with three points, index 3
    // becomes 0, its neighbour is 2, and the new point goes to the front of the list.
    int i = index % n;
    int prev = i == 0 ? n - 1 : i - 1;
    where = (at(prev) + at(i)) * 0.5f;
    insertAt = i;
  }
  o->setPosition(where);
  auto* p = o->addComponent<PatrolPoint>();
  p->position = where;
  patrolPoints.insert(patrolPoints.begin() + insertAt, Ref<PatrolPoint>(p));
  return o;
}

void PatrolRoute::RemovePatrolPointAt(int index) {
  if (index < 0 || index >= count()) return;
  // Fetched before the erase, after which the index would name the following waypoint.
  PatrolPoint* p = pointAt(index);
  patrolPoints.erase(patrolPoints.begin() + index);
  if (p) destroy(&p->object());
}

void PatrolRoute::onLateFrame() {
  if (!drawGizmos || !debug::enabled() || patrolPoints.empty()) return;
  const int n = count();
  // A loop also draws the closing segment from the last point to the first; a back-and-forth route
  // stops one earlier.
  const int last = pingPong ? n - 2 : n - 1;
  const Color blue{0.5f, 0.5f, 1, 1};
  for (int i = 0; i <= last; ++i) {
    PatrolPoint* a = pointAt(i);
    PatrolPoint* b = pointAt((i + 1) % n);
    if (!a || !b) break;
    debug::line(a->position, b->position, blue);
    debug::sphere(a->position, 0.5f, blue);
    debug::sphere(a->position, 3.0f, WaypointsColor);
  }
}

void PatrolCursor::advance(int count, bool pingPong) {
  if (count <= 0) {
    nextPatrolPoint = 0;
    return;
  }
  // With four points back and forth, 3 steps to 4, which turns into 2 heading down; later 0 steps
  // to -1, which turns into 1 heading up. The end point is thus not visited twice in a row.
  nextPatrolPoint += patrolDirection;
  if (nextPatrolPoint < 0) {
    nextPatrolPoint = 1;
    patrolDirection = 1;
  }
  if (nextPatrolPoint >= count) {
    if (pingPong) {
      patrolDirection = -1;
      nextPatrolPoint = count - 2;
    } else {
      nextPatrolPoint = 0;
    }
  }
  // A one-point route has nowhere to turn to.
  if (nextPatrolPoint < 0 || nextPatrolPoint >= count) {
    nextPatrolPoint = 0;
    patrolDirection = 1;
  }
}

bool patrolPointReached(Vec3 pos, Vec3 forward, Vec3 target, float radius, float turningRadius) {
  Vec3 d = target - pos;
  float sq = dot(d, d);
  if (sq < radius * radius) return true;
  // A negative dot product means the waypoint is behind. With a turning radius of 33, one 20 units
  // behind is given up as reached, while one 40 behind is still approached.
  return dot(d, forward) < 0 && sq < turningRadius * turningRadius;
}

}  // namespace sf
