// The mission's referee on the object tagged "GameController": counts the enemies that register and
// unregister, shows the count, and starts the cleared sequence once the player has begun and none
// is left.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/gui.h"

class TvGamePlayManager : public sf::Component {
 public:
  // --- scene settings ---
  sf::Ref<sf::UiText> LevelEnemyCount;
  sf::Ref<sf::Object> AllGui;

  void RegisteredEnemies() { ++enemies; }
  void UnRegisterEnemies() { --enemies; }
  bool StartGame() {
    gameStarted = true;
    return true;
  }
  void MainMenu() { sf::loadScene(2); }
  void Retry() { sf::loadScene(sf::sceneBuildIndex()); }
  void TalvorinPlayLevelBriefing(int i);

  void onCreate() override;
  void onFrame() override;

  int enemyCount() const { return enemies; }
  bool started() const { return gameStarted; }
  bool ended() const { return gameEndFlag; }

 private:
  int GetEnemies();
  std::vector<sf::Object*> tagged_;  // reused by each frame's count

  int enemies = 0;
  sf::Ref<sf::Object> Player;
  bool gameEndFlag = false;
  bool gameStarted = false;
  bool gameStartedFlag = false;
};

/// Two scene references and nothing that uses them.
class GamePlayManager : public sf::Component {
 public:
  sf::Ref<sf::Object> LevelPassed;
  sf::Ref<sf::Object> LevelFailed;
};
