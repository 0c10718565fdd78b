// The mover of unguided bullets: pushed along its nose, or turned to face its ballistic flight.
#pragma once

#include "game/damage/WeaponBase.h"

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
