// A weapon launcher: fire interval, magazine and reload, lock-on, and for the player's launchers
// the mission's ammunition counters and their display; projectiles leave toward the crosshair.
#pragma once

#include <string>
#include <vector>

#include "game/player/WeaponBase.h"
#include "platform/assets.h"
#include "platform/audio.h"

class LeaveBullets;

class WeaponLauncher : public WeaponBase {
 public:
  // --- scene settings ---
  bool RigidbodyProjectile = false;
  sf::Vec3 TorqueSpeedAxis{0, 0, 0};
  sf::Ref<sf::Object> TorqueObject;
  bool pl = false;                              // scatter mode
  std::vector<sf::Ref<sf::Object>> MissileOuter;  // scatter launch points (two are used)
  std::string Missile;                          // scatter projectile template
  float FireRate = 0.1f;
  float Spread = 0;
  int NumBullet = 1;
  int Ammo = 10;
  int AmmoMax = 10;
  bool InfinityAmmo = false;
  float ReloadTime = 1;
  bool ShowHUD = true;
  float DistanceLock = 200;
  float TimeToLock = 2;
  float AimDirection = 0.8f;
  bool Seeker = false;
  std::string Shell;                            // projectile template of the normal shot
  float ShellLifeTime = 4;
  std::vector<sf::Ref<sf::Object>> ShellOuter;  // launch points, one projectile each
  int ShellOutForce = 300;
  std::vector<sf::AudioClip> SoundGun;
  sf::AudioClip SoundReloading;
  sf::AudioClip SoundReloaded;
  sf::AudioClip SoundEmpty;  // the player's trigger on an empty mission counter
  sf::Texture TargetLockOnTexture;
  sf::Texture TargetLockedTexture;
  sf::Ref<LeaveBullets> leaveBullet;
  sf::Ref<sf::Object> player;  // the helicopter when the launcher sits at "Player/<x>/<launcher>"

  void Shoot();

  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;

  bool reloading() const { return isReloading; }
  float reloadProgress() const { return reloadingProcess; }
  double lastShotTime() const { return nextFireTime; }
  /// Some object of the target tags is in the lock-on view (where the HUD draws its brackets): what
  /// a seeker is locking on to before it has locked.
  bool hasLockCandidate();

 private:
  std::vector<sf::Object*> tagged_;  // reused by the target searches every frame
  void unlock();
  void playOneShot(const sf::AudioClip& clip);
  sf::Vec3 aimVector() const;
  bool inLockView(const sf::Object& o) const;
  /// The trigger of an empty weapon: a dry click, at most one per fire interval (and per 0.3 s).
  void dryClick();
  /// This launcher's mission counter (by its object's name) is spent.
  bool missionCountEmpty() const;
  /// Charges one shot to the mission counter of this launcher and shows the new count.
  void charge(int& counter, int display);

  double nextFireTime = 0;  // time of the last shot
  double dryClickTime = -1e9;
  double timetolockcount = 0;
  bool isReloading = false;
  double reloadTimeTemp = 0;
  float reloadingProcess = 0;
  sf::Ref<sf::AudioSource> audioSource;
};
