/*
 * Tells the type registry about the damage components: each gets a string name, and most also get
 * fields and methods reachable by name. The work is done by chaining calls on the builder that add
 * returns; the truck, gun and ship destroyers first pass through a shared helper. The strings are
 * a contract: parts.cpp finds components by type name and the gameplay manager by a method name,
 * so changing a string can break a lookup without a compile error.
 */
#include "game/damage/register.h"

#include "game/damage/AircraftRelay.h"
#include "game/damage/AntiAirGunDestroyer.h"
#include "game/damage/Damage.h"
#include "game/damage/DamageControl.h"
#include "game/damage/DamageManager.h"
#include "game/damage/Explosion.h"
#include "game/damage/ExplosionObject.h"
#include "game/damage/FlightOnHit.h"
#include "game/damage/LeaveEnemy.h"
#include "game/damage/ManageHealth.h"
#include "game/damage/MoverBullet.h"
#include "game/damage/MoverMissile.h"
#include "game/damage/ShipDestroyer.h"
#include "game/damage/SoldierDestroyer.h"
#include "game/damage/TruckDestroyer.h"
#include "game/damage/enemyHealthBar.h"
#include "game/damage/wwenemydead.h"
#include "platform/types.h"

using namespace sf;

namespace {
// T must have every member listed here, as classes derived from Destroyer do. The builder is
// returned so that the caller can chain on the fields of its own kind.
template <class T>
TypeBuilder<T> destroyer(TypeRegistry& r, const char* name) {
  return r.add<T>(name)
      .field("health", &T::health)
      .field("blameHealth", &T::blameHealth)
      .field("blamePos", &T::blamePos)
      .field("blameParticle", &T::blameParticle)
      .field("destroyParticle", &T::destroyParticle)
      .field("beChangedRenderer", &T::beChangedRenderer)
      .field("destroyedTexture", &T::destroyedTexture)
      .field("sBullet", &T::sBullet)
      .method("SetDamage", &T::SetDamage);
}
}  // namespace

void registerDamageTypes(TypeRegistry& r) {
  r.add<DamageControl>("DamageControl").method("ApplyDamage", &DamageControl::ApplyDamage);
  // Registered with a name alone: no field or method of it is reachable through the registry.
  r.add<AircraftRelay>("AircraftRelay");
  destroyer<TruckDestroyer>(r, "TruckDestroyer")
      .field("recvForce", &TruckDestroyer::recvForce)
      .field("turret", &TruckDestroyer::turret);
  destroyer<AntiAirGunDestroyer>(r, "AntiAirGunDestroyer").field("recvForce", &AntiAirGunDestroyer::recvForce);
  // Ships add turrets but have no recvForce, unlike trucks, which have both.
  destroyer<ShipDestroyer>(r, "ShipDestroyer").field("turret", &ShipDestroyer::turret);
  // The health is not a field here, because onCreate derives it from enemykind; that makes
  // enemykind the value to set.
  r.add<ManageHealth>("ManageHealth")
      .field("enemykind", &ManageHealth::enemykind)
      .field("explosionEffect", &ManageHealth::explosionEffect)
      .field("explosionPos", &ManageHealth::explosionPos);
  // This class does not derive from Destroyer and lacks members such as blameHealth, so the helper
  // would not compile for it.
  r.add<SoldierDestroyer>("SoldierDestroyer")
      .field("health", &SoldierDestroyer::health)
      .field("recvForce", &SoldierDestroyer::recvForce)
      .field("deadSoldier", &SoldierDestroyer::deadSoldier)
      .method("SetDamage", &SoldierDestroyer::SetDamage);
  // The bar's own values are private; its owner feeds it through these two methods.
  r.add<enemyHealthBar>("enemyHealthBar")
      .method("InitHealth", &enemyHealthBar::InitHealth)
      .method("RecvHealthVal", &enemyHealthBar::RecvHealthVal);
  // A value written to enemyCount does not last, since recount overwrites it at creation and again
  // at each interval.
  r.add<LeaveEnemy>("LeaveEnemy")
      .field("subcontrols", &LeaveEnemy::subcontrols)
      .field("levelcomplete", &LeaveEnemy::levelcomplete)
      .field("enemyCount", &LeaveEnemy::enemyCount)
      .field("LevelEnemyCount", &LeaveEnemy::LevelEnemyCount)
      .method("StartGame", &LeaveEnemy::StartGame);
  r.add<wwenemydead>("wwenemydead");
  // ApplyDamage is not listed; FlightOnHit calls it directly on the C++ type.
  r.add<DamageManager>("DamageManager")
      .field("HitSound", &DamageManager::HitSound)
      .field("Effect", &DamageManager::Effect)
      .field("HP", &DamageManager::HP)
      .field("paticle", &DamageManager::paticle)
      .field("deadflag", &DamageManager::deadflag);
  r.add<FlightOnHit>("FlightOnHit")
      .field("Tag", &FlightOnHit::Tag)
      .field("Damage", &FlightOnHit::Damage)
      .field("SoundOnHit", &FlightOnHit::SoundOnHit);
  // The Damage field is taken through DamageBase because &Damage::Damage would name the class's
  // constructor, whose address C++ does not allow to be taken.
  r.add<Damage>("Damage")
      .field("Effect", &Damage::Effect)
      .field("waterEffecet", &Damage::waterEffecet)
      .field("LifeTimeEffect", &Damage::LifeTimeEffect)
      .field("Owner", &Damage::Owner)
      .field("Damage", &DamageBase::Damage)
      .field("TargetTag", &Damage::TargetTag)
      .field("Explosive", &Damage::Explosive)
      .field("ExplosionRadius", &Damage::ExplosionRadius)
      .field("ExplosionForce", &Damage::ExplosionForce)
      .field("HitedActive", &Damage::HitedActive)
      .field("TimeActive", &Damage::TimeActive)
      .field("RandomTimeActive", &Damage::RandomTimeActive)
      .method("Active", &Damage::Active)
      .method("ActiveE", &Damage::ActiveE)
      .method("WaterActive", &Damage::WaterActive);
  // Lifetime defaults to 0, which asks for removal with no delay, so a bullet that is to fly needs
  // its own value.
  r.add<MoverBullet>("MoverBullet")
      .field("Owner", &MoverBullet::Owner)
      .field("Target", &MoverBullet::Target)
      .field("TargetTag", &MoverBullet::TargetTag)
      .field("RigidbodyProjectile", &MoverBullet::RigidbodyProjectile)
      .field("Lifetime", &MoverBullet::Lifetime)
      .field("Speed", &MoverBullet::Speed)
      .field("SpeedMax", &MoverBullet::SpeedMax)
      .field("SpeedMult", &MoverBullet::SpeedMult);
  // LifeTime has a capital T here, while MoverBullet registers Lifetime.
  r.add<MoverMissile>("MoverMissile")
      .field("Owner", &MoverMissile::Owner)
      .field("Target", &MoverMissile::Target)
      .field("TargetTag", &MoverMissile::TargetTag)
      .field("Damping", &MoverMissile::Damping)
      .field("Speed", &MoverMissile::Speed)
      .field("SpeedMax", &MoverMissile::SpeedMax)
      .field("SpeedMult", &MoverMissile::SpeedMult)
      .field("Noise", &MoverMissile::Noise)
      .field("TargetLockDirection", &MoverMissile::TargetLockDirection)
      .field("DistanceLock", &MoverMissile::DistanceLock)
      .field("DurationLock", &MoverMissile::DurationLock)
      .field("Seeker", &MoverMissile::Seeker)
      .field("LifeTime", &MoverMissile::LifeTime);
  // Force defaults to 0, so an explosion with that field unset plays its sound but pushes nothing.
  r.add<Explosion>("Explosion")
      .field("Force", &Explosion::Force)
      .field("Radius", &Explosion::Radius)
      .field("Sounds", &Explosion::Sounds);
  // Debris is empty and Num is 0 by default, so both must be set before pieces appear. With Scale
  // 20, RandomScale gives whole sizes from 1 to 19; without it each piece gets 20.
  r.add<ExplosionObject>("ExplosionObject")
      .field("Force", &ExplosionObject::Force)
      .field("Debris", &ExplosionObject::Debris)
      .field("Num", &ExplosionObject::Num)
      .field("Scale", &ExplosionObject::Scale)
      .field("Sounds", &ExplosionObject::Sounds)
      .field("LifeTimeObject", &ExplosionObject::LifeTimeObject)
      .field("RandomScale", &ExplosionObject::RandomScale);
}
