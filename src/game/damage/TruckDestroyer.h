// Trucks and tanks: stop and go loose when damaged, explode and are removed 6 s after death.
#pragma once

#include "game/damage/Destroyer.h"

class TruckDestroyer : public Destroyer {
 public:
  float recvForce = 1;
  std::vector<sf::Ref<sf::Object>> turret;

 protected:
  void blameStep() override;
  void deathStep() override;
};
