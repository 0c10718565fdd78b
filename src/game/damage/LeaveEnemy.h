// The remaining-enemy display: counts the active objects tagged "Enemy" and "AirEnemy" once a
// second, shows the count, and hides the in-mission controls once the started mission has none left.
#pragma once

#include "platform/engine.h"
#include "platform/gui.h"

class LeaveEnemy : public sf::Component {
 public:
  sf::Ref<sf::Object> subcontrols;
  sf::Ref<sf::Object> levelcomplete;
  int enemyCount = 0;
  sf::Ref<sf::UiText> LevelEnemyCount;

  bool StartGame();
  void onCreate() override;
  void onFrame() override;

  bool cleared() const { return missionClearFlag; }

 private:
  void recount();
  float lastTime = 0;
  float timeInterval = 1;
  bool missionClearFlag = false;
  bool gameStarted = false;
};
