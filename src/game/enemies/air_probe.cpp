/*
 * Casts rays for aircraft that skip hits on the caster's own hierarchy, with small helpers that
 * sort out projectile tags and keep a rotation when there is no direction.
 */
#include "game/enemies/air_probe.h"

using namespace sf;

namespace air {

static bool isOwn(const Object& self, const Object* o) {
  for (; o; o = o->parent())
    if (o == &self) return true;
  return false;
}

bool probe(const Object& self, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
  // The first foreign hit is taken as the nearest, which relies on raycastAll returning hits in
  // order of distance.
  for (RaycastHit& h : physics::raycastAll(origin, direction, maxDistance)) {
    if (isOwn(self, h.object.get()) || isOwn(self, h.bodyObject.get())) continue;
    if (hit) *hit = std::move(h);
    return true;
  }
  return false;
}

bool isProjectileTag(const std::string& tag) { return tag == "missile" || tag == "bullet"; }

Quat lookOr(Vec3 dir, Quat current) {
  // The test is on the squared length, so 1e-12 means a length of about one millionth.
  if (dot(dir, dir) < 1e-12f) return current;
  return lookRotation(dir, kUp);
}

}  // namespace air
