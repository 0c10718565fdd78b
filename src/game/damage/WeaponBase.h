// What every weapon and homing missile shares: who fired it, what it aims at, which tags it seeks.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class WeaponBase : public sf::Component {
 public:
  sf::Ref<sf::Object> Owner;
  sf::Ref<sf::Object> Target;
  std::vector<std::string> TargetTag{"Enemy"};
};
