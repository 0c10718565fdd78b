// The ammunition display: three text widgets showing the mission's gun, rocket and guided-missile
// counters.
#pragma once

#include "platform/engine.h"
#include "platform/gui.h"

class LeaveBullets : public sf::Component {
 public:
  sf::Ref<sf::UiText> mBullets;
  sf::Ref<sf::UiText> mMissile;
  sf::Ref<sf::UiText> mGuildMissle;

  void onCreate() override;
  /// current: 1 gun, 2 rockets, 3 guided missiles; shows that counter. `count` is not used.
  void SetBulletCount(int current, int count);
};
