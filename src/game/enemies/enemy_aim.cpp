// Player lookup, self-blind probe rays and firing for the ground and sea enemies.
#include "game/enemies/enemy_aim.h"

#include <algorithm>
#include <cmath>

#include "game/damage/Damage.h"
#include "game/damage/MoverBullet.h"
#include "game/state/Difficulty.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace sf::enemy {

bool missileHeld(const std::string& shot) {
  return damage::enemyShotOf(shot + "(Clone)") == damage::EnemyShot::Rocket && TvGamePlayManager::enemyMissilesHeld();
}

Ref<Object> resolvePlayer(const Ref<Object>& given) {
  if (given) return given;
  return Ref<Object>(findObject("Player"));
}

Object& ownerOf(Object& self) {
  Object* owner = &self;
  // The climb does not stop at the first match; each later one overwrites it, so a tagged turret
  // on a tagged hull resolves to the hull.
  for (Object* o = &self; o; o = o->parent())
    if (o->tag() == "Enemy" || o->tag() == "AirEnemy") owner = o;
  return *owner;
}

static bool isUnder(const Object* o, const Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

static bool ignored(const RaycastHit& h, const Object* own) {
  return h.tag == "bullet" || h.tag == "missile" || isUnder(h.object.get(), own);
}

bool probe(Object& caster, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
  // The negated comparison also rejects a NaN distance, and a zero direction is refused because it
  // gives the ray nowhere to go.
  if (!(maxDistance > 0) || normalize(direction) == Vec3(0)) return false;
  // Hits are compared with the owner, not the caster, so a gun's ray also passes through the
  // vehicle it is mounted on.
  const Object* own = &ownerOf(caster);
  // Most rays end on their first collider: only when that one is passed over are all hits read.
  RaycastHit first;
  if (!physics::raycast(origin, direction, &first, maxDistance, physics::defaultRaycastLayers(), QueryTriggers::Ignore))
    return false;
  if (!ignored(first, own)) {
    if (hit) *hit = std::move(first);
    return true;
  }
  // Both casts use the same layers and trigger setting, so they see the same colliders. Taking the
  // first one not ignored relies on the hits being ordered by distance.
  for (RaycastHit& h : physics::raycastAll(origin, direction, maxDistance, physics::defaultRaycastLayers(),
                                           QueryTriggers::Ignore)) {
    if (ignored(h, own)) continue;
    if (hit) *hit = std::move(h);
    return true;
  }
  return false;
}

bool lineOfSight(Object& caster, Vec3 origin, Vec3 toPlayer, float maxDistance) {
  RaycastHit h;
  // No hit counts as a clear view, and so does a zero distance or direction, so callers check the
  // range before asking.
  if (!probe(caster, origin, toPlayer, maxDistance, &h)) return true;
  return h.layerName == "Player";
}

Object* fire(Object& caster, const std::string& bullet, Vec3 at, Vec3 aim, const std::string& flash) {
  if (bullet.empty()) return nullptr;
  // A zero aim has no direction to look along, so the projectile takes the caster's rotation
  // instead.
  Quat facing = normalize(aim) == Vec3(0) ? caster.rotation() : lookRotation(normalize(aim), kUp);
  Object* b = instantiate(bullet, at, facing);
  // Flash and sound come after this check, so a shot that produced no projectile is neither seen
  // nor heard.
  if (!b) return nullptr;
  if (!flash.empty())
    if (Object* f = instantiate(flash, at, facing)) destroy(f, 0.25f);
  if (auto* s = caster.getComponent<AudioSource>(); s && s->clip) s->playOneShot(s->clip);
  return b;
}

Vec3 interceptPoint(Vec3 from, Vec3 at, Vec3 velocity, float speed) {
  // |at + v t - from| = s t: a quadratic in t, the smallest positive root.
  const Vec3 d = at - from;
  const float a = dot(velocity, velocity) - speed * speed;
  const float b = 2 * dot(d, velocity);
  const float c = dot(d, d);
  float t = -1;
  if (std::abs(a) < 1e-6f) {
    if (std::abs(b) > 1e-6f) t = -c / b;
  } else {
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float r = std::sqrt(disc);
      const float t1 = (-b - r) / (2 * a), t2 = (-b + r) / (2 * a);
      t = t1 > 0 && (t1 < t2 || t2 <= 0) ? t1 : t2;
    }
  }
  if (!(t > 0) || !std::isfinite(t)) return at;
  return at + velocity * t;
}

Vec3 velocityOf(const Object& o) {
  if (auto* body = const_cast<Object&>(o).getComponent<Rigidbody>()) return body->velocity();
  return Vec3(0);
}

Object* fireAt(Object& caster, const std::string& bullet, Vec3 at, Vec3 target, Vec3 targetVelocity, float lead,
               float scatter, const std::string& flash) {
  const Vec3 spread = random().insideUnitSphere() * scatter;
  Object* shot = fire(caster, bullet, at, target - at + spread, flash);
  if (!shot || !(lead > 0)) return shot;
  // The shot's speed is its mover's (the same template serves guns of every kind): turn the new
  // round toward the lead point before its first step sets it moving.
  auto* mover = shot->getComponent<MoverBullet>();
  if (!mover || !mover->RigidbodyProjectile) return shot;
  const float speed = mover->Speed * time::stepLength();
  const Vec3 point = target + (interceptPoint(at, target, targetVelocity, speed) - target) * std::min(lead, 1.0f);
  const Vec3 aim = point - at + spread;
  if (normalize(aim) != Vec3(0)) shot->setRotation(lookRotation(normalize(aim), kUp));
  return shot;
}

bool searching() {
  const float after = difficulty::current().searchAfterSeconds;
  if (!(after > 0)) return false;
  const TvGamePlayManager* m = TvGamePlayManager::find();
  // Only a player who keeps out of their way is looked for: a hit calls the search off again.
  return m && m->started() && m->quietSeconds() >= after;
}

bool groundAllows(Object& self, Vec3 next, bool water) {
  constexpr float kAbove = 30, kStep = 1.5f;
  RaycastHit h;
  if (!probe(self, next + Vec3(0, kAbove, 0), -kUp, kAbove + 20, &h)) {
    // Nothing below: the edge of the world, unless there is no ground here either (a bare test stage).
    return !probe(self, self.position() + Vec3(0, kAbove, 0), -kUp, kAbove + 20);
  }
  if (water) return h.tag == "water";
  if (h.tag != "Terrain") return h.tag != "water" && std::abs(h.point.y - self.position().y) < kStep;
  return std::abs(h.point.y - self.position().y) < kStep;
}

bool driveable(Object& self, Vec3 next, float ahead, float clearance) {
  // A tank takes a dune's flank but not a cliff: about 40 degrees at most.
  constexpr float kAbove = 30, kClimb = 0.85f;
  RaycastHit h;
  if (!std::isfinite(clearance) || !probe(self, next + Vec3(0, kAbove, 0), -kUp, kAbove + 40, &h)) return false;
  if (h.tag != "Terrain") return groundAllows(self, next, false);
  return std::abs(h.point.y + clearance - self.position().y) <= std::max(1.5f, kClimb * ahead);
}

static bool groundBelow(Object& self, RaycastHit& h) {
  constexpr float kAbove = 30;
  return probe(self, self.position() + Vec3(0, kAbove, 0), -kUp, kAbove + 40, &h) && h.tag != "water";
}

float heightAboveGround(Object& self) {
  RaycastHit h;
  return groundBelow(self, h) ? self.position().y - h.point.y : NAN;
}

bool settleOnGround(Object& self, float clearance, float dt) {
  RaycastHit h;
  if (!std::isfinite(clearance) || !groundBelow(self, h)) return false;
  const Vec3 at = self.position();
  const Vec3 n = normalize(h.normal);
  Vec3 f = self.forward();
  f = normalize(f - n * dot(f, n));
  const float y = h.point.y + clearance;
  const bool level = std::abs(y - at.y) < 0.01f && n.y > 0.9999f && self.up().y > 0.9999f;
  if (level) return false;
  self.setPosition({at.x, y, at.z});
  // Eased, so crossing from one face of the ground to the next does not jolt the hull.
  if (n != Vec3(0) && f != Vec3(0)) self.setRotation(nlerp(self.rotation(), lookRotation(f, n), std::min(1.0f, 6 * dt)));
  return true;
}

}  // namespace sf::enemy
