#include "game/state/LoadScene.h"

#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"

using namespace sf;

void LoadScene::onCreate() {
  int m = GlobalEngine::currentScene;
  if (!missions::validMission(m)) {
    // Nothing would ever leave this screen: go back to the menu instead.
    log::error("mission number " + std::to_string(m) + " is not 1.." + std::to_string(missions::missionCount()) +
               "; loading the main menu");
    loadScene("main menu");
    return;
  }
  const missions::Level& row = missions::levelRow(m);
  loadScene(row.scene);
  if (UiText* t = textManager.get()) t->setText(missions::displayObjective(row.objective));
}

void LoadScene::onFrame() {
  // This scene loaded, so any failure on record is the mission's own.
  if (failed_ || sceneLoadFailure().empty()) return;
  failed_ = true;
  if (UiText* t = failedText.get()) t->setText(sceneLoadFailure().front());
  if (Object* p = failedPanel.get()) p->setActive(true);
}

void LoadScene::BackToMenu() { loadScene("main menu"); }
