// The mover of unguided rockets: straight along the nose with noise, exploding half a second before
// its life ends (the homing fields are kept for the templates and not read).
#pragma once

#include "game/damage/WeaponBase.h"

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
  float timeCount = 0;  // when it was made
};
