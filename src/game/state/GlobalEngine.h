// Values that outlive scene loads for the whole run: the sound and music switches, the highest
// unlocked mission and the mission being played.
#pragma once

#include "platform/engine.h"

class GlobalEngine : public sf::Component {
 public:
  static inline bool soundEnable = true;
  static inline bool musicEnable = true;
  static inline int maxLevel = 0;
  /// Mission number 1..30 of the mission being played; 0 until one is chosen.
  static inline int currentScene = 0;
};
