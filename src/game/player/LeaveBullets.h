// The ammunition display: three text widgets showing the mission's gun, rocket and guided-missile
// counters. An empty counter shows red and its touch zone is drawn dimmed.
#pragma once

#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/touch.h"

class LeaveBullets : public sf::Component {
 public:
  sf::Ref<sf::UiText> mBullets;
  sf::Ref<sf::UiText> mMissile;
  sf::Ref<sf::UiText> mGuildMissle;

  void onCreate() override;
  void onLateFrame() override;
  /// current: 1 gun, 2 rockets, 3 guided missiles; shows that counter. `count` is not used.
  void SetBulletCount(int current, int count);

  static inline const sf::Color kEmptyColor{1, 0.22f, 0.18f, 1};

 private:
  sf::Color normalColor[3]{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  sf::Ref<sf::TouchController> controller;
};
