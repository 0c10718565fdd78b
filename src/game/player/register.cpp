// The player's components (controls, weapons, crosshair, chase camera) with their saved fields and methods by name.
#include "game/player/CameraSmoothFollow.h"
#include "game/player/Indicator.h"
#include "game/player/LeaveBullets.h"
#include "game/player/PlayerControl.h"
#include "game/player/RotorSound.h"
#include "game/damage/WeaponBase.h"
#include "game/player/WeaponLauncher.h"
#include "platform/types.h"

using namespace sf;

// Ties the player's component classes to the strings that saved data and by-name calls use. Each
// chain opens with a type's name, then pairs strings with pointers to its fields and methods, so
// the string is the outside contract and the pointer the link to the code. Renaming a C++ member
// only needs its pointer changed here, while changing a string cuts off whatever still uses the
// old one. A member with no entry, such as the launcher's player reference, cannot be reached by
// name through these lists.
void registerPlayerTypes(TypeRegistry& r) {
  r.add<RotorSound>("RotorSound")
      .field("idlePitch", &RotorSound::idlePitch)
      .field("fullPitch", &RotorSound::fullPitch)
      .field("idleVolume", &RotorSound::idleVolume)
      .field("fullVolume", &RotorSound::fullVolume)
      .field("response", &RotorSound::response);
  // The strings repeat the members' spelling exactly, odd ones such as "touchcontrrrl" and
  // "FireMissle" included; tidying a string alone would break lookups by the existing name. The
  // methods take part as well as the fields, so a caller that knows only the text "FireBullets"
  // can reach the member function.
  r.add<PlayerControl>("PlayerControl")
      .field("turnSpeed", &PlayerControl::turnSpeed)
      .field("maxTurnLean", &PlayerControl::maxTurnLean)
      .field("maxTilt", &PlayerControl::maxTilt)
      .field("sensitivity", &PlayerControl::sensitivity)
      .field("forwardForce", &PlayerControl::forwardForce)
      .field("m_WeaponLauncher", &PlayerControl::m_WeaponLauncher)
      .field("b_WeaponLauncher", &PlayerControl::b_WeaponLauncher)
      .field("gm_WeaponLauncher", &PlayerControl::gm_WeaponLauncher)
      .field("isButtonPressed", &PlayerControl::isButtonPressed)
      .field("guibuttons", &PlayerControl::guibuttons)
      .field("healthbar", &PlayerControl::healthbar)
      .field("subcontrolss", &PlayerControl::subcontrolss)
      .field("pausebutton", &PlayerControl::pausebutton)
      .field("touchcontrrrl", &PlayerControl::touchcontrrrl)
      .field("levlfailed", &PlayerControl::levlfailed)
      .field("HealthText", &PlayerControl::HealthText)
      .field("HealthImage", &PlayerControl::HealthImage)
      .field("pitchTrim", &PlayerControl::pitchTrim)
      .method("GoUpBool", &PlayerControl::GoUpBool)
      .method("GoDownBool", &PlayerControl::GoDownBool)
      .method("FireBullets", &PlayerControl::FireBullets)
      .method("FireMissle", &PlayerControl::FireMissle)
      .method("FireGuideMissile", &PlayerControl::FireGuideMissile)
      .method("ForwardDown", &PlayerControl::ForwardDown)
      .method("BackwardDown", &PlayerControl::BackwardDown)
      .method("ButtonReleased", &PlayerControl::ButtonReleased);
  // Entered with abstract rather than add, because it serves as a base. Its three fields are
  // described once here and reach the launcher through the base link in the next chain.
  r.abstract<WeaponBase>("WeaponBase")
      .field("Owner", &WeaponBase::Owner)
      .field("Target", &WeaponBase::Target)
      .field("TargetTag", &WeaponBase::TargetTag);
  // With only namespace sf opened, the unqualified name means the global launcher, not
  // scripted::WeaponLauncher, which is a separate class with different fields. Owner, Target and
  // TargetTag are not repeated because base<WeaponBase>() brings them in. The shot timers, reload
  // progress and lock state are private and have no entry: they are run-time state, not settings.
  // A new scene setting needs both a public member and a line here.
  r.add<WeaponLauncher>("WeaponLauncher")
      .base<WeaponBase>()
      .field("RigidbodyProjectile", &WeaponLauncher::RigidbodyProjectile)
      .field("TorqueSpeedAxis", &WeaponLauncher::TorqueSpeedAxis)
      .field("TorqueObject", &WeaponLauncher::TorqueObject)
      .field("pl", &WeaponLauncher::pl)
      .field("MissileOuter", &WeaponLauncher::MissileOuter)
      .field("Missile", &WeaponLauncher::Missile)
      .field("FireRate", &WeaponLauncher::FireRate)
      .field("Spread", &WeaponLauncher::Spread)
      .field("NumBullet", &WeaponLauncher::NumBullet)
      .field("Ammo", &WeaponLauncher::Ammo)
      .field("AmmoMax", &WeaponLauncher::AmmoMax)
      .field("InfinityAmmo", &WeaponLauncher::InfinityAmmo)
      .field("ReloadTime", &WeaponLauncher::ReloadTime)
      .field("ShowHUD", &WeaponLauncher::ShowHUD)
      .field("DistanceLock", &WeaponLauncher::DistanceLock)
      .field("TimeToLock", &WeaponLauncher::TimeToLock)
      .field("AimDirection", &WeaponLauncher::AimDirection)
      .field("Seeker", &WeaponLauncher::Seeker)
      .field("Shell", &WeaponLauncher::Shell)
      .field("ShellLifeTime", &WeaponLauncher::ShellLifeTime)
      .field("ShellOuter", &WeaponLauncher::ShellOuter)
      .field("ShellOutForce", &WeaponLauncher::ShellOutForce)
      .field("SoundGun", &WeaponLauncher::SoundGun)
      .field("SoundReloading", &WeaponLauncher::SoundReloading)
      .field("SoundReloaded", &WeaponLauncher::SoundReloaded)
      .field("SoundEmpty", &WeaponLauncher::SoundEmpty)
      .field("TargetLockOnTexture", &WeaponLauncher::TargetLockOnTexture)
      .field("TargetLockedTexture", &WeaponLauncher::TargetLockedTexture)
      .field("leaveBullet", &WeaponLauncher::leaveBullet)
      .method("Shoot", &WeaponLauncher::Shoot);
  r.add<Indicator>("Indicator").field("Crosshair", &Indicator::Crosshair).field("focus", &Indicator::focus);
  // The launcher's leaveBullet field refers to an object of this type.
  r.add<LeaveBullets>("LeaveBullets")
      .field("mBullets", &LeaveBullets::mBullets)
      .field("mMissile", &LeaveBullets::mMissile)
      .field("mGuildMissle", &LeaveBullets::mGuildMissle);
  // This Target belongs to the camera's own entry and is separate from the Target of WeaponBase,
  // although the strings are equal.
  r.add<CameraSmoothFollow>("CameraSmoothFollow")
      .field("Target", &CameraSmoothFollow::Target)
      .field("Offset", &CameraSmoothFollow::Offset);
}
