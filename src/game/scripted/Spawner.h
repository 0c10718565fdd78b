// Keeps a number of enemies alive around the spawner: a new copy of the template every few frames
// while too few "Enemy"-tagged objects (or too few of its own copies) exist.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace scripted {

class Spawner : public sf::Component {
 public:
  std::string Objectman;  // template of the enemy
  int timeSpawn = 0;      // frames since the last spawn
  int timeSpawnMax = 0;   // frames between spawns; 0 or less: 10
  int enemyCount = 0;     // enemies to keep
  int radiun = 0;         // half-width of the square spawn area, whole units

  void onCreate() override;
  void onFrame() override;

  /// Copies made by this spawner that are still in the scene and active (counted as the tagged ones are).
  int liveCopies() const;

 private:
  std::vector<sf::Object*> tagged_;  // reused by each frame's count of enemies
  std::vector<sf::Ref<sf::Object>> copies_;
  bool templateBroken_ = false;  // a copy failed once (already logged): stop trying
};

}  // namespace scripted
