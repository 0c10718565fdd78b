// Unguided projectile movers of the templates: a bullet pushed along its nose (or turned to face its
// ballistic flight), and a straight-flying rocket with noise that explodes half a second before its
// life ends.
#pragma once

#include "game/player/WeaponBase.h"

class MoverBullet : public WeaponBase {
 public:
  bool RigidbodyProjectile = false;
  int Lifetime = 0;
  float Speed = 80;
  float SpeedMax = 80;
  float SpeedMult = 1;

  void onCreate() override;
  void onStep() override;
};

class MoverMissile : public WeaponBase {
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

 private:
  bool locked = false;
  int timetorock = 0;
  float timeCount = 0;
};
