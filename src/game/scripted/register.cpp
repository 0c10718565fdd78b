// The scripted combat set's components, their saved fields and their methods by name. Its names
// carry the "scripted::" prefix: several match the main set's components and are separate from them.
#include "game/scripted/register.h"

#include "game/scripted/Carmover.h"
#include "game/scripted/Damage.h"
#include "game/scripted/DamageManager.h"
#include "game/scripted/Explosion.h"
#include "game/scripted/ExplosionObject.h"
#include "game/scripted/GunShooter.h"
#include "game/scripted/MoverBullet.h"
#include "game/scripted/MoverMissile.h"
#include "game/scripted/PlayerControls.h"
#include "game/scripted/Spawner.h"
#include "game/scripted/ViewSwitch.h"
#include "game/scripted/WeaponLauncher.h"
#include "game/scripted/flameDestroy.h"
#include "platform/types.h"

using namespace sf;

// Binds name strings to classes and member pointers. The strings do not follow the C++ names:
// after a member is renamed, only the pointer must change, and the string has to stay for saved
// values and calls by name to keep matching.
void registerScriptedTypes(TypeRegistry& r) {
  using namespace scripted;
  // timeSpawn is a field as well as a running counter, so a stored value shortens the first wait:
  // 9 with the fallback delay of 10 permits a spawn on the first frame. The list of copies and the
  // failure flag are not registered.
  r.add<Spawner>("scripted::Spawner")
      .field("Objectman", &Spawner::Objectman)
      .field("timeSpawn", &Spawner::timeSpawn)
      .field("timeSpawnMax", &Spawner::timeSpawnMax)
      .field("enemyCount", &Spawner::enemyCount)
      .field("radiun", &Spawner::radiun);
  // CurrentGun is a position in Guns, so reordering the stored list changes which gun it means.
  r.add<GunShooter>("scripted::GunShooter")
      .field("Guns", &GunShooter::Guns)
      .field("CurrentGun", &GunShooter::CurrentGun)
      .field("Shooting", &GunShooter::Shooting)
      .field("CoolDown", &GunShooter::CoolDown);
  // An Owner left empty becomes the root object in onCreate. The fire timer is not a field, so a
  // new launcher can fire at once.
  r.add<WeaponLauncher>("scripted::WeaponLauncher")
      .field("Owner", &WeaponLauncher::Owner)
      .field("Missile", &WeaponLauncher::Missile)
      .field("MissileOuter", &WeaponLauncher::MissileOuter)
      .field("FireRate", &WeaponLauncher::FireRate)
      .field("Spread", &WeaponLauncher::Spread)
      .field("NumBullet", &WeaponLauncher::NumBullet)
      .field("LaunchSpeed", &WeaponLauncher::LaunchSpeed)
      .field("Sounds", &WeaponLauncher::Sounds)
      .method("Shoot", &WeaponLauncher::Shoot);
  // WeaponLauncher overwrites Owner on the shots it creates, so a value stored in a projectile
  // template does not survive a launch.
  r.add<Damage>("scripted::Damage")
      .field("damage", &Damage::damage)
      .field("Explosive", &Damage::Explosive)
      .field("ExplosionRadius", &Damage::ExplosionRadius)
      .field("Effect", &Damage::Effect)
      .field("Owner", &Damage::Owner)
      .method("Active", &Damage::Active);
  // A stored Target is followed without the range and angle tests, which apply only in the search.
  // The order of TargetTag matters only between equally distant objects, where the first found
  // wins.
  r.add<MoverMissile>("scripted::MoverMissile")
      .field("Speed", &MoverMissile::Speed)
      .field("Damping", &MoverMissile::Damping)
      .field("TargetTag", &MoverMissile::TargetTag)
      .field("DistanceLock", &MoverMissile::DistanceLock)
      .field("AimDirection", &MoverMissile::AimDirection)
      .field("Target", &MoverMissile::Target);
  // Speed is whole while SpeedMult is a float: 80 plus 2.5 gives 82, then 84. The ramp needs a
  // SpeedMax above Speed; the defaults are equal, so there is none.
  r.add<MoverBullet>("scripted::MoverBullet")
      .field("Sounds", &MoverBullet::Sounds)
      .field("Lifetime", &MoverBullet::Lifetime)
      .field("Projectile", &MoverBullet::Projectile)
      .field("Speed", &MoverBullet::Speed)
      .field("SpeedMax", &MoverBullet::SpeedMax)
      .field("SpeedMult", &MoverBullet::SpeedMult);
  r.add<Explosion>("scripted::Explosion")
      .field("Force", &Explosion::Force)
      .field("Radius", &Explosion::Radius)
      .field("Sounds", &Explosion::Sounds);
  // "Objcet" is spelled the same in the string and the member; changing the string would cut off
  // values saved under it.
  r.add<ExplosionObject>("scripted::ExplosionObject")
      .field("Force", &ExplosionObject::Force)
      .field("Objcet", &ExplosionObject::Objcet)
      .field("Num", &ExplosionObject::Num)
      .field("Scale", &ExplosionObject::Scale)
      .field("Sounds", &ExplosionObject::Sounds)
      .field("LifeTimeObject", &ExplosionObject::LifeTimeObject);
  r.add<DamageManager>("scripted::DamageManager")
      .field("hitsound", &DamageManager::hitsound)
      .field("effect", &DamageManager::effect)
      .field("HP", &DamageManager::HP)
      .method("ApplyDamage", &DamageManager::ApplyDamage)
      .method("Dead", &DamageManager::Dead);
  // seakTime is left out because onCreate derives it from life: 2 gives 0.8.
  r.add<flameDestroy>("scripted::flameDestroy")
      .field("always", &flameDestroy::always)
      .field("life", &flameDestroy::life)
      .field("smooth", &flameDestroy::smooth)
      .method("setLife", &flameDestroy::setLife);
  r.add<Carmover>("scripted::Carmover").field("speed", &Carmover::speed).field("turnspeed", &Carmover::turnspeed);
  // current may hold any integer, since onStart passes it through Show, which wraps it: 5 with
  // three views selects index 2.
  r.add<ViewSwitch>("scripted::ViewSwitch")
      .field("Views", &ViewSwitch::Views)
      .field("current", &ViewSwitch::current)
      .method("Show", &ViewSwitch::Show);
  // The base thrust of 10.2 is private, so forwardForce is the setting that scales it: 2 gives
  // 20.4.
  r.add<PlayerControls>("scripted::PlayerControls")
      .field("turnSpeed", &PlayerControls::turnSpeed)
      .field("maxTurnLean", &PlayerControls::maxTurnLean)
      .field("maxTilt", &PlayerControls::maxTilt)
      .field("sensitivity", &PlayerControls::sensitivity)
      .field("forwardForce", &PlayerControls::forwardForce)
      .field("guiSpeedElement", &PlayerControls::guiSpeedElement)
      .field("horizontalOrientation", &PlayerControls::horizontalOrientation);
}
