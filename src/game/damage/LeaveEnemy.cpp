/*
 * Recounts the tagged enemies at creation and then about once per timeInterval; each frame the
 * latest count decides whether a started mission is cleared.
 */
#include "game/damage/LeaveEnemy.h"

using namespace sf;

bool LeaveEnemy::StartGame() {
  gameStarted = true;
  return true;
}

void LeaveEnemy::recount() {
  enemyCount = int(findAllWithTag("Enemy").size() + findAllWithTag("AirEnemy").size());
  if (UiText* t = LevelEnemyCount.get()) t->setText("  " + std::to_string(enemyCount));
}

void LeaveEnemy::onCreate() {
  recount();
  missionClearFlag = false;
}

void LeaveEnemy::onFrame() {
  if (time::now() - lastTime > timeInterval) {
    recount();
    lastTime = float(time::now());
  }
  // Zero enemies before StartGame clears nothing, and the flag lets the controls be hidden once.
  if (gameStarted && enemyCount <= 0 && !missionClearFlag) {
    if (Object* s = subcontrols.get()) s->setActive(false);
    missionClearFlag = true;
  }
}
