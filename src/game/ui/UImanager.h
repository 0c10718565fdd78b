// Picks one of three weapon-button layouts by the difficulty flags (nothing sets them yet, so the
// layouts stay as the scene shows them).
#pragma once

#include "platform/engine.h"

class UImanager : public sf::Component {
 public:
  static inline sf::Ref<UImanager> instance;  // neither set nor read
  static inline bool erocket = false;
  static inline bool Mrocket = false;
  static inline bool Hrocket = false;

  sf::Ref<sf::Object> easyRocketMisile, easyAirToAir, MediumRocketMisile, MediumAirToAir, hardRocketMisile,
      hardAirToAir;

  void onFrame() override;
};
