// The simple health of patrol boats and destroyer ships hit by the player's gun bullets and
// mini-rockets: damage by the projectile's name, then the vessel explodes and sinks.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class ManageHealth : public sf::Component {
 public:
  int enemykind = 0;
  std::string explosionEffect;
  std::vector<sf::Ref<sf::Object>> explosionPos;

  void onCreate() override;
  void onFrame() override;
  void onContactBegin(const sf::Contact& c) override;

  float currentHealth() const { return health; }
  bool dead() const { return deadFlag; }

 private:
  void Dead();
  float health = 0;
  bool deadFlag = false;
};
