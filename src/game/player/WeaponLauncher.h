// A weapon launcher: fire interval, magazine and reload, lock-on, and for the player's launchers
// the mission's ammunition counters and their display; projectiles leave toward the crosshair.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/damage/WeaponBase.h"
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
  /// The player's guided missiles leave only with a lock on a target in the clear. Why the last
  /// trigger did not launch ("NO LOCK", "OBSTRUCTED"), while that is still shown; empty otherwise.
  std::string_view refusal() const;
  /// The locked target is hidden behind cover: a missile would burst on it.
  bool lockObstructed() const { return obstructed_; }
  /// Nothing solid between `from` and the target: its own colliders, the player's, projectiles and
  /// effects do not count, nor what lies within a few units of the target.
  static bool clearLine(sf::Vec3 from, sf::Object& target);
  static constexpr double kRefusalSeconds = 1.2;

 private:
  std::vector<sf::Object*> tagged_;  // reused by the target searches every frame
  void unlock();
  void playOneShot(const sf::AudioClip& clip);
  /// Where the player's rounds go (the reticle's point); none for other launchers.
  std::optional<sf::Vec3> aimPoint() const;
  bool inLockView(const sf::Object& o) const;
  /// The trigger of an empty weapon: a dry click, at most one per fire interval (and per 0.3 s).
  void dryClick();
  /// This launcher's mission counter (by its object's name) is spent.
  bool missionCountEmpty() const;
  /// Charges one shot to the mission counter of this launcher and shows the new count.
  void charge(int& counter, int display);

  /// The player's guided-missile trigger with no target, or with one behind cover: a dry click and
  /// the reason on the HUD; true when the shot is refused.
  bool refuseGuided();
  void drawRefusal();

  double nextFireTime = 0;  // time of the last shot
  const char* refusal_ = nullptr;
  double refusedAt_ = -1e9;
  bool obstructed_ = false;
  double dryClickTime = -1e9;
  double timetolockcount = 0;
  bool isReloading = false;
  double reloadTimeTemp = 0;
  float reloadingProcess = 0;
  sf::Ref<sf::AudioSource> audioSource;
};
