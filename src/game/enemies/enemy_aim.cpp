// Player lookup, self-blind probe rays and firing for the ground and sea enemies.
#include "game/enemies/enemy_aim.h"

#include "game/damage/Damage.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/engine.h"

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
  if (!(maxDistance > 0) || normalize(direction) == Vec3(0)) return false;
  const Object* own = &ownerOf(caster);
  // Most rays end on their first collider: only when that one is passed over are all hits read.
  RaycastHit first;
  if (!physics::raycast(origin, direction, &first, maxDistance, physics::defaultRaycastLayers(), QueryTriggers::Ignore))
    return false;
  if (!ignored(first, own)) {
    if (hit) *hit = std::move(first);
    return true;
  }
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
  if (!probe(caster, origin, toPlayer, maxDistance, &h)) return true;
  return h.layerName == "Player";
}

Object* fire(Object& caster, const std::string& bullet, Vec3 at, Vec3 aim, const std::string& flash) {
  if (bullet.empty()) return nullptr;
  Quat facing = normalize(aim) == Vec3(0) ? caster.rotation() : lookRotation(normalize(aim), kUp);
  Object* b = instantiate(bullet, at, facing);
  if (!b) return nullptr;
  if (!flash.empty())
    if (Object* f = instantiate(flash, at, facing)) destroy(f, 0.25f);
  if (auto* s = caster.getComponent<AudioSource>(); s && s->clip) s->playOneShot(s->clip);
  return b;
}

}  // namespace sf::enemy
