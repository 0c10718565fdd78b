// Homing missiles: pushed along their nose with noise, turned toward the target at a damped rate,
// losing it when it leaves the cone ahead, seeking a new one when they are seekers, and exploding
// half a second before their life ends. MoverMYMissile is the player's, MoverGuideMissile the
// enemies' (it homes on "Player").
#pragma once

#include "game/damage/WeaponBase.h"

class GuidedMover : public WeaponBase {
 public:
  float Damping = 3;
  float Speed = 80;
  float SpeedMax = 80;
  float SpeedMult = 1;
  sf::Vec3 Noise{20, 20, 20};
  float TargetLockDirection = 0.5f;
  int DistanceLock = 70;
  int DurationLock = 40;
  bool Seeker = false;
  float LifeTime = 5;

  void onCreate() override;
  void onStep() override;
  void onFrame() override;

  bool isLocked() const { return locked; }

 protected:
  /// Where the missile steers to.
  virtual sf::Vec3 aimPoint(const sf::Object& target) const = 0;
  /// The point the cone test looks at.
  virtual sf::Vec3 conePoint(const sf::Object& target) const = 0;
  /// Called when the target leaves the cone.
  virtual void lostTarget() {}
  /// Whether the seeker passes over objects already being destroyed.
  virtual bool skipsDestroyed() const { return false; }

 private:
  void seek();
  std::vector<sf::Object*> tagged_;  // reused by each step's target search
  bool locked = false;
  int timetorock = 0;
  float timeCount = 0;
};
