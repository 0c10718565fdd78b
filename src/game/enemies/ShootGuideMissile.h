// A guided-missile launcher switched on and off by its owner: one missile per interval while on.
#pragma once

#include <string>

#include "platform/engine.h"

class ShootGuideMissile : public sf::Component {
 public:
  sf::Ref<sf::Object> target;
  sf::Ref<sf::Object> shootPos;
  std::string missile;
  bool shootable = false;
  float shootInterval = 3;

  void onFrame() override;

 private:
  float lastShootTime = 0;
};
