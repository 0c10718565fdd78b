// The mission referee with its saved fields and its methods by name ("RegisteredEnemies" and
// "UnRegisterEnemies" arrive as messages from the enemies' damage relays, "EnemyKilled" from their
// destroyers).
#include "game/state/register_gameplay.h"

#include "game/state/TvGamePlayManager.h"

using namespace sf;

void registerGameplayTypes(TypeRegistry& r) {
  using M = TvGamePlayManager;
  r.add<M>("TvGamePlayManager")
      .field("LevelEnemyCount", &M::LevelEnemyCount)
      .field("AllGui", &M::AllGui)
      .method("RegisteredEnemies", &M::RegisteredEnemies)
      .method("UnRegisterEnemies", &M::UnRegisterEnemies)
      .method("EnemyKilled", &M::EnemyKilled)
      .method("StartGame", &M::StartGame)
      .method("MainMenu", &M::MainMenu)
      .method("Retry", &M::Retry)
      .method("TalvorinPlayLevelBriefing", &M::TalvorinPlayLevelBriefing);
  r.add<GamePlayManager>("GamePlayManager")
      .field("LevelPassed", &GamePlayManager::LevelPassed)
      .field("LevelFailed", &GamePlayManager::LevelFailed);
}
