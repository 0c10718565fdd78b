// Foot soldiers: a small health pool; below 0 the soldier is swapped for one of two corpses.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class SoldierDestroyer : public sf::Component {
 public:
  float health = 3;
  float recvForce = 1;
  std::vector<std::string> deadSoldier;

  void SetDamage(int damage);
  void onStart() override;

  bool dead() const { return bFlag; }

 private:
  void DeadSoldier();
  bool bFlag = false;
};
