#include "game/state/TvGamePlayManager.h"

#include <algorithm>

#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/MissionCatalogue.h"
#include "game/state/MissionScreens.h"
#include "platform/ads.h"

using namespace sf;

namespace {
const Color kPulseColor{1, 0.78f, 0.25f, 1};
}

void TvGamePlayManager::onCreate() { ads::hideBanner(); }

void TvGamePlayManager::onStart() {
  if (UiText* t = LevelEnemyCount.get()) {
    countFontSize_ = t->fontSize;
    countColor_ = t->color;
  }
}

bool TvGamePlayManager::StartGame() {
  // The first press starts the clock; a second one (a button bound twice) does not restart it.
  if (!gameStarted) startedAt_ = time::now();
  gameStarted = true;
  return true;
}

void TvGamePlayManager::EnemyKilled(Object* enemy) {
  if (!enemy || isDying(enemy)) return;
  dying_.emplace_back(enemy);
  // Only the mission's own kills count: what a scene clears away before the start is no feat.
  if (!gameStarted) return;
  ++kills_;
  lastKillAt_ = time::now();
  log::debug("destroyed " + enemy->name() + ", " + std::to_string(enemiesLeft()) + " left");
}

bool TvGamePlayManager::isDying(const Object* o) const {
  return o && std::any_of(dying_.begin(), dying_.end(), [o](const Ref<Object>& r) { return r.get() == o; });
}

double TvGamePlayManager::missionSeconds() const { return gameStarted ? time::now() - startedAt_ : 0.0; }

double TvGamePlayManager::quietSeconds() const {
  return gameStarted ? time::now() - std::max(startedAt_, lastHitAt_) : 0.0;
}

float TvGamePlayManager::missileHoldSeconds() {
  const int m = GlobalEngine::currentScene;
  // A scene opened without a mission number holds as long as the easiest mission.
  const int d = missions::validMission(m) ? missions::difficultyOf(m) - 1 : 0;
  return kMissileHoldSeconds[d];
}

TvGamePlayManager* TvGamePlayManager::find() {
  Object* gc = findWithTag("GameController");
  return gc ? gc->getComponent<TvGamePlayManager>() : nullptr;
}

bool TvGamePlayManager::enemyMissilesHeld() {
  const TvGamePlayManager* m = find();
  return m && m->missilesHeld();
}

void TvGamePlayManager::refreshDying() {
  // A wreck that has gone has unregistered in the same moment; an unregistration without a kill
  // before it (an enemy removed some other way) is still one enemy fewer, and counts as a kill.
  const auto gone = std::erase_if(dying_, [](const Ref<Object>& r) { return !r; });
  const int unreported = std::min(unregisteredSinceFrame_ - int(gone), unregisteredInPlay_);
  unregisteredSinceFrame_ = unregisteredInPlay_ = 0;
  if (unreported > 0) {
    kills_ += unreported;
    lastKillAt_ = time::now();
  }
}

void TvGamePlayManager::showCount() {
  UiText* t = LevelEnemyCount.get();
  if (!t) return;
  t->setText(" " + std::to_string(enemiesLeft()));
  if (countFontSize_ <= 0) return;
  // A kill swells the count and warms its colour, easing back.
  const float age = float(time::now() - lastKillAt_);
  const float k = age >= 0 && age < kCountPulseSeconds ? 1 - age / kCountPulseSeconds : 0.0f;
  t->fontSize = countFontSize_ * (1 + 0.45f * k);
  t->color = lerp(countColor_, kPulseColor, k);
}

void TvGamePlayManager::onFrame() {
  if (GlobalGameState::myhealth < lastHealth_) lastHitAt_ = time::now();
  lastHealth_ = GlobalGameState::myhealth;
  refreshDying();
  showCount();
  if (!Player) {
    Player = findWithTag("Player");
    return;
  }
  if (gameStarted && enemies <= 0 && !gameEndFlag) {
    gameEndFlag = true;
    // The scene's "UI Root" stands in for a reference the scene left empty.
    Object* gui = AllGui.get();
    if (!gui || !gui->getComponent<MissionScreens>()) gui = findObject("UI Root");
    if (auto* g = gui ? gui->getComponent<MissionScreens>() : nullptr) g->MissionClear();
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
    log::warning("mission number " + std::to_string(i) + " is not 1.." + std::to_string(missions::missionCount()) + "; nothing started");
    return;
  }
  GlobalEngine::currentScene = i;
  time::setScale(1);
  loadScene("Loading");
}
