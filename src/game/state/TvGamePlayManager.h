// The mission's referee on the object tagged "GameController": counts the enemies that register and
// unregister, shows the count, and starts the cleared sequence once the player has begun and none
// is left. It also keeps the mission's clock and kills, and holds the enemies' missiles back for
// the first seconds of a mission.
#pragma once

#include <vector>

#include "game/state/MissionResults.h"
#include "platform/engine.h"
#include "platform/gui.h"

class TvGamePlayManager : public sf::Component {
 public:
  /// Seconds of game time after the start in which no enemy launches a missile, by difficulty.
  static constexpr float kMissileHoldSeconds[3] = {10.0f, 7.5f, 5.0f};
  /// Seconds the enemy count swells after a kill.
  static constexpr float kCountPulseSeconds = 0.6f;
  /// From this many enemies left down to one, none of them may be lost from the HUD.
  static constexpr int kLastEnemies = 3;

  // --- scene settings ---
  sf::Ref<sf::UiText> LevelEnemyCount;
  sf::Ref<sf::Object> AllGui;

  void RegisteredEnemies() { ++enemies; }
  void UnRegisterEnemies() {
    --enemies;
    ++unregisteredSinceFrame_;
    if (gameStarted) ++unregisteredInPlay_;
  }
  /// An enemy counted here has just been destroyed (its wreck may stay a while before it unregisters).
  void EnemyKilled(sf::Object* enemy);
  bool StartGame();
  void MainMenu() { sf::loadScene(2); }
  void Retry() { sf::loadScene(sf::sceneBuildIndex()); }
  void TalvorinPlayLevelBriefing(int i);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  /// Registered minus unregistered, as the clear reads it.
  int enemyCount() const { return enemies; }
  /// Enemies still fighting: the count less the wrecks that have not gone yet. The HUD shows this.
  int enemiesLeft() const { return enemies - int(dying_.size()); }
  /// Enemies destroyed since the mission began.
  int kills() const { return kills_; }
  /// The player's rounds that left, and those that struck an enemy, since the mission began.
  void shotFired(results::Weapon w) {
    if (gameStarted) tally_.shot(w);
  }
  void hitLanded(results::Weapon w) {
    if (gameStarted) tally_.hit(w);
  }
  const results::Tally& tally() const { return tally_; }
  /// Game time of the last kill, or a long time ago.
  double lastKillAt() const { return lastKillAt_; }
  /// The mission began and only the last few enemies are left.
  bool lastEnemies() const { return gameStarted && enemiesLeft() > 0 && enemiesLeft() <= kLastEnemies; }
  bool isDying(const sf::Object* o) const;
  bool started() const { return gameStarted; }
  bool ended() const { return gameEndFlag; }
  /// Seconds of game time since the objective panel closed; 0 before.
  double missionSeconds() const;
  /// Seconds of play since the player was last hit (since the start when never); 0 before the start.
  double quietSeconds() const;
  /// Seconds of the opening missile hold for the mission being played.
  static float missileHoldSeconds();
  /// True while this mission's enemies may not launch missiles yet.
  bool missilesHeld() const { return !gameStarted || missionSeconds() < missileHoldSeconds(); }
  /// The scene's manager, or null in a scene without one.
  static TvGamePlayManager* find();
  /// The one question every enemy missile launcher asks; false in a scene without a manager.
  static bool enemyMissilesHeld();

 private:
  int GetEnemies();
  void refreshDying();
  void showCount();
  std::vector<sf::Object*> tagged_;  // reused by each frame's count

  int enemies = 0;
  sf::Ref<sf::Object> Player;
  bool gameEndFlag = false;
  bool gameStarted = false;
  bool gameStartedFlag = false;

  std::vector<sf::Ref<sf::Object>> dying_;  // killed, not yet unregistered
  int unregisteredSinceFrame_ = 0;
  int unregisteredInPlay_ = 0;  // of those, after the start
  int kills_ = 0;
  results::Tally tally_;
  double lastKillAt_ = -1e9;
  double startedAt_ = 0;
  double lastHitAt_ = -1e9;
  float lastHealth_ = 0;
  float countFontSize_ = 0;  // the count's own size, swollen by a kill
  sf::Color countColor_{1, 1, 1, 1};
};

/// Two scene references and nothing that uses them.
class GamePlayManager : public sf::Component {
 public:
  sf::Ref<sf::Object> LevelPassed;
  sf::Ref<sf::Object> LevelFailed;
};
