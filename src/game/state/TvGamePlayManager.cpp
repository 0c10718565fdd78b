/*
 * Other objects raise and lower the enemy count; each frame shows it and, once StartGame has run
 * and a player is known, ends the mission when the count is 0 or less.
 */
#include "game/state/TvGamePlayManager.h"

#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"
#include "game/ui/AllGUI.h"
#include "platform/ads.h"

using namespace sf;

void TvGamePlayManager::onCreate() { ads::hideBanner(); }

void TvGamePlayManager::onFrame() {
  if (UiText* t = LevelEnemyCount.get()) t->setText(" " + std::to_string(enemies));
  // The frame that looks up the player returns early, so the end test waits for the next one.
  if (!Player) {
    Player = findWithTag("Player");
    return;
  }
  if (gameStarted && enemies <= 0 && !gameEndFlag) {
    // Set before the lookup below, so the ending is attempted just once.
    gameEndFlag = true;
    // The scene's "UI Root" stands in for a reference the scene left empty.
    Object* gui = AllGui.get();
    if (!gui || !gui->getComponent<AllGUI>()) gui = findObject("UI Root");
    if (auto* g = gui ? gui->getComponent<AllGUI>() : nullptr) g->MissionClear();
  }
}

int TvGamePlayManager::GetEnemies() {
  findAllWithTag("Enemy", tagged_);
  int n = int(tagged_.size());
  findAllWithTag("AirEnemy", tagged_);
  n += int(tagged_.size());
  if (n >= 2) gameStartedFlag = true;
  return n;
}

void TvGamePlayManager::TalvorinPlayLevelBriefing(int i) {
  if (!missions::validMission(i)) {
    log::warning("mission number " + std::to_string(i) + " is not 1..30; nothing started");
    return;
  }
  // Must precede the load: LoadScene reads this number to pick the environment scene.
  GlobalEngine::currentScene = i;
  time::setScale(1);
  loadScene("Loading");
}
