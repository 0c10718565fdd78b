// Route following: the waypoint-advance rule and the proportional turn.
#include "game/enemies/PatrolMoveController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/enemies/RotateTurret.h"
#include "game/enemies/ShootBullet.h"
#include "game/enemies/enemy_aim.h"
#include "game/state/Difficulty.h"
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

namespace {
constexpr float kShoreClearance = 30;
}

CloseIn closeInFor(Object& follower, bool water) {
  CloseIn c;
  c.water = water;
  float reach = 0;
  for (ShootBullet* g : follower.getComponentsInChildren<ShootBullet>()) reach = std::max(reach, rangeOfKind(g->kind));
  if (!(reach > 0)) return c;
  const float notice = difficulty::current().noticeRange;
  // It notices from half again its guns' reach and stops well inside it, so the player above is
  // in reach.
  c.noticeDistance = 1.5f * reach * notice;
  c.standoff = 0.5f * reach * notice;
  return c;
}

bool CloseIn::step(Object& self, Object* player, float moveSpeed, float angularSpeed, float dt) {
  if (!player || !(noticeDistance > 0) || dt <= 0) return false;
  const float now = float(time::now());
  if (now < yieldUntil) return false;
  const Vec3 me = self.position(), them = player->position();
  // One that has set out on a search keeps on until it has the player in reach, though a stray
  // hit on the way calls the search off: else a far gun's odd round would send it home again.
  const bool searching = enemy::searching();
  if (searching) searchUntil = now + kSearchSeconds;
  if (distance(me, them) > noticeDistance && !searching && now >= searchUntil) return false;
  Vec3 flat{them.x - me.x, 0, them.z - me.z};
  if (length(flat) <= standoff) {
    searchUntil = -1;
    turnToward(self, flat, angularSpeed * dt);  // there: it holds, facing the player
    settle(self, dt);
    return true;
  }
  turnToward(self, flat, angularSpeed * dt);
  if (!water) {
    // A vehicle keeps to its flat ground for a player it has seen, and waits at the edge for it to
    // come on; searching for one who keeps away it drives over dunes and up hillsides. A wall, a
    // building, water or a cliff ahead stops it either way.
    const bool climb = offFlat || now < searchUntil;
    const float ahead = std::max(moveSpeed * dt, 2.0f);
    Vec3 level = self.forward();
    level.y = 0;
    RaycastHit h;
    const bool blocked = enemy::probe(self, me + self.up(), self.forward(), 8, &h) && !(climb && h.tag == "Terrain");
    if (std::isnan(clearance)) clearance = enemy::heightAboveGround(self);
    const Vec3 next = me + normalize(level) * ahead;
    if (blocked || !(climb ? enemy::driveable(self, next, ahead, clearance) : enemy::groundAllows(self, next, false)))
      return true;
    self.translate(kForward * (moveSpeed * dt), Space::Self);
    if (climb && enemy::settleOnGround(self, clearance, dt)) offFlat = true;
    return true;
  }
  // A boat keeps well off the shore, where the island would cover it, and goes round by its route
  // when land is ahead, where it cannot be cornered under the shore.
  const Vec3 next = me + self.forward() * kShoreClearance;
  if (enemy::probe(self, me + self.up(), self.forward(), 8) || !enemy::groundAllows(self, next, water)) {
    yieldUntil = now + kYieldSeconds;
    return false;
  }
  self.translate(kForward * (moveSpeed * dt), Space::Self);
  return true;
}

void CloseIn::settle(Object& self, float dt) {
  if (offFlat && !water) enemy::settleOnGround(self, clearance, dt);
}

void PatrolMoveController::onStart() {
  character = Ref<Object>(&object());
  player_ = enemy::resolvePlayer(player_);
  closeIn_ = closeInFor(object(), true);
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
  closingIn_ = closeIn_.step(*self, player_.get(), moveSpeed, angularSpeed, dt);
  if (closingIn_) return;
  followPatrolRoute(*self, *r, cursor, patrolPointRadius, moveSpeed, angularSpeed, dt);
  self->translate(kForward * (moveSpeed * dt), Space::Self);
}

}  // namespace sf
