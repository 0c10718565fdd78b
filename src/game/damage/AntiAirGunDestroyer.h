// Anti-aircraft guns: parts go loose when damaged; at death they explode, stop aiming and firing,
// and are removed 10 s later (still counted as an enemy until then).
#pragma once

#include "game/damage/Destroyer.h"

class AntiAirGunDestroyer : public Destroyer {
 public:
  float recvForce = 1;

 protected:
  void blameStep() override;
  void deathStep() override;
};
