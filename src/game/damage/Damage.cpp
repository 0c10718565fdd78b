/*
 * Carries a projectile from creation to its ending. The owner's colliders are excluded first, then
 * a contact or the fuse picks one of three endings, which share ended_ so that whichever comes
 * first shuts out the others. Direct hits and blasts find their receivers separately but route by
 * the same name tests: hull names go to a relay on the collider's parent, aircraft names to a
 * DamageManager, the rest to a DamageControl. Each delivered blow then goes through landed(),
 * which reports at most one hit per round.
 */
#include "game/damage/Damage.h"

#include <string_view>

#include "game/damage/DamageControl.h"
#include "game/damage/DamageManager.h"
#include "game/damage/WeaponBase.h"
#include "game/state/TvGamePlayManager.h"
#include "platform/random.h"

using namespace sf;

using namespace std::string_view_literals;

namespace damage {
// string_view comparisons check the length first: most colliders are ruled out without a memcmp.
bool isAircraftName(const std::string& name) {
  std::string_view n = name;
  return n == "f16a"sv || n == "HelicopterEnemy"sv || n == "Drone"sv || n == "f16a_off"sv || n == "f16a_carrier"sv;
}
bool isHullName(const std::string& name) {
  std::string_view n = name;
  return n == "Destroyer"sv || n == "PatrolBoat"sv;
}
EnemyShot enemyShotOf(const std::string& name) {
  std::string_view n = name;
  // The match is exact and includes the "(Clone)" suffix: plain "bullet_enemy" gives None.
  if (n == "bullet_enemy(Clone)"sv || n == "bullet_enemy air(Clone)"sv) return EnemyShot::Bullet;
  if (n == "bullet_rocket enemy(Clone)"sv) return EnemyShot::Rocket;
  return EnemyShot::None;
}
}  // namespace damage

void Damage::onCreate() {
  timetemp = float(time::now());
  // A TimeActive of 4 becomes a fuse between 2 and 4; 0 stays 0, which onFrame takes as no fuse.
  if (RandomTimeActive) TimeActive = sf::random().range(TimeActive * 0.5f, TimeActive);
  ignoreOwner();
}

void Damage::onStart() {
  // Launchers hand the shooter to the projectile's mover right after creation; take it from there.
  if (!Owner)
    if (auto* w = getComponent<WeaponBase>()) Owner = w->Owner;
  ignoreOwner();
}

// Called from both onCreate and onStart, since the owner may not be known at the first call. The
// flag is set only once both sides turn out to have colliders, so an early try that finds none
// leaves the later one free to work.
void Damage::ignoreOwner() {
  Object* owner = Owner.get();
  if (!owner || ownerIgnored_) return;
  auto mine = object().getComponentsInChildren<Collider>();
  auto theirs = owner->getComponentsInChildren<Collider>();
  if (mine.empty() || theirs.empty()) return;
  for (Collider* a : mine)
    for (Collider* b : theirs) physics::ignoreCollision(a, b);
  ownerIgnored_ = true;
}

void Damage::onFrame() {
  destroy(&object(), 5);
  // Running out of time goes through ActiveE, so the effect shows but no damage is dealt.
  if (TimeActive > 0 && time::now() >= double(timetemp) + double(TimeActive)) ActiveE();
}

void Damage::showEffect(const std::string& effect) {
  if (effect.empty()) return;
  if (Object* e = instantiate(effect, object().position(), object().rotation())) destroy(e, LifeTimeEffect);
}

void Damage::ActiveE() {
  if (ended_) return;
  ended_ = true;
  showEffect(Effect);
  destroy(&object());
}

void Damage::Active() {
  if (ended_) return;
  ended_ = true;
  showEffect(Effect);
  if (Explosive) ExplosionDamage();
  destroy(&object());
}

void Damage::WaterActive() {
  if (ended_) return;
  ended_ = true;
  showEffect(waterEffecet);
  if (Explosive) ExplosionDamage();
  destroy(&object());
}

void Damage::onContactBegin(const Contact& c) {
  if (!HitedActive || ended_) return;
  Object* struck = c.otherBodyObject ? c.otherBodyObject.get() : c.otherObject.get();
  if (!struck) return;
  if (struck->tag() == "water") {
    WaterActive();
    return;
  }
  if (struck->tag() == "Particle" || struck->tag() == object().tag()) return;
  const bool player = struck->tag() == "Player";
  // An explosive round skips the direct hit because Active deals its damage through the blast;
  // doing both would hurt the struck object twice. The player gets neither here, only the effect.
  if (!Explosive && !player) NormalDamage(c);
  if (player) ActiveE();
  else Active();
}

// The name tested is that of the collider's own object, while the receiver is looked up elsewhere:
// on its parent for a hull, on the struck body otherwise. A hull without a parent or relay takes
// nothing.
void Damage::NormalDamage(const Contact& c) {
  Collider* col = c.otherCollider.get();
  if (!col) return;
  Object& hit = col->object();
  const std::string& n = hit.name();
  if (damage::isHullName(n)) {
    if (Object* parent = hit.parent())
      if (auto* relay = parent->getComponent<DamageControl>()) {
        relay->ApplyDamage(DamageBase::Damage);
        landed();
      }
  } else {
    Object* struck = c.otherBodyObject ? c.otherBodyObject.get() : &hit;
    if (!struck) return;
    if (damage::isAircraftName(n)) {
      if (auto* dm = struck->getComponent<DamageManager>()) {
        dm->ApplyDamage(DamageBase::Damage, &object());
        landed();
      }
    } else if (auto* relay = struck->getComponent<DamageControl>()) {
      relay->ApplyDamage(DamageBase::Damage);
      landed();
    }
  }
}

void Damage::landed() {
  if (!weapon_) return;
  if (TvGamePlayManager* m = TvGamePlayManager::find()) m->hitLanded(*weapon_);
  weapon_.reset();  // one hit per round, however many it strikes
}

// Damage does not fall off with distance: at Damage 30, a collider at the rim passes on 30 just
// like one at the centre. Unlike a direct hit, the last branch looks for the relay on the
// collider's own object, not on the body above it.
void Damage::ExplosionDamage() {
  const Vec3 centre = object().position();
  // The helicopter flies by its own model (and weighs next to nothing to it): blasts never throw it.
  auto push = [&](Object* o) {
    if (!o || o->tag() == "Player") return;
    if (auto* rb = o->getComponent<Rigidbody>(); rb && !rb->isKinematic)
      rb->addExplosionForce(ExplosionForce, centre, ExplosionRadius, 3.0f);
  };
  // Destruction waits for the end of the frame, so the colliders outlive a receiver's death step.
  for (Collider* col : physics::overlapSphere(centre, ExplosionRadius)) {
    Object* o = &col->object();
    const std::string& n = o->name();
    if (damage::isHullName(n)) {
      Object* parent = o->parent();
      if (!parent) continue;
      if (auto* relay = parent->getComponent<DamageControl>()) {
        relay->ApplyDamage(DamageBase::Damage);
        landed();
      }
      // The parent is pushed even when it has no relay; aircraft, in the next branch, are damaged
      // but not pushed.
      push(parent);
    } else if (damage::isAircraftName(n)) {
      // The aircraft's manager sits on the collider's object, or on the body above it.
      auto* dm = o->getComponent<DamageManager>();
      if (!dm && o->parent()) dm = o->parent()->getComponent<DamageManager>();
      if (dm) {
        dm->ApplyDamage(DamageBase::Damage, &object());
        landed();
      }
    } else {
      if (auto* relay = o->getComponent<DamageControl>()) {
        relay->ApplyDamage(DamageBase::Damage);
        landed();
      }
      push(o);
    }
  }
}
