// The game-state components (menus, loading, progress) with their saved fields and methods by name.
#include <nlohmann/json.hpp>

#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/state/LevelButtonClicker.h"
#include "game/state/LoadMainMenu.h"
#include "game/state/LoadScene.h"
#include "game/state/TouchPilot.h"  // GlobalGameState refers to it
#include "game/state/level_lock_unlock.h"
#include "platform/types.h"

using namespace sf;

// Ties each component class to the string it is known by, then chains its members on as a name and
// a member pointer. The strings are separate from the C++ identifiers: renaming a member needs
// only its pointer changed here, while changing a string changes the name that saved fields and
// calls by name go by.
void registerStateTypes(TypeRegistry& r) {
  r.add<GlobalEngine>("GlobalEngine");
  // The lambda captures nothing and builds the JSON when it is called, so it gives the values of
  // that moment, not those at registration. These members belong to the class, not to one object,
  // so they have no field entries.
  r.addStatics("GlobalEngine", [] {
    return Json{{"soundEnable", GlobalEngine::soundEnable},
                {"musicEnable", GlobalEngine::musicEnable},
                {"maxLevel", GlobalEngine::maxLevel},
                {"currentScene", GlobalEngine::currentScene}};
  });
  r.add<GlobalGameState>("GlobalGameState")
      .field("player", &GlobalGameState::player)
      .field("cam", &GlobalGameState::cam)
      .field("ctrl", &GlobalGameState::ctrl)
      .field("_healthbarBG", &GlobalGameState::_healthbarBG)
      .field("_healthbarHat", &GlobalGameState::_healthbarHat);
  r.addStatics("GlobalGameState", [] {
    using G = GlobalGameState;
    // A texture is written as its name, or as null when it is empty. The test comes before the
    // arrow, so an empty one is not dereferenced.
    auto name = [](const Texture& t) { return t ? Json(t->name) : Json(nullptr); };
    return Json{{"maxHealth", G::maxHealth},
                {"myhealth", G::myhealth},
                {"c_bulletCount", G::c_bulletCount},
                {"c_missileCount", G::c_missileCount},
                {"c_guideMissileCount", G::c_guideMissileCount},
                {"healthbarBG", name(G::healthbarBG)},
                {"healthbarHat", name(G::healthbarHat)}};
  });
  r.add<LoadMainMenu>("LoadMainMenu").method("menuLoadLater", &LoadMainMenu::menuLoadLater);
  r.add<LoadScene>("LoadScene")
      .field("textManager", &LoadScene::textManager)
      .field("failedPanel", &LoadScene::failedPanel)
      .field("failedText", &LoadScene::failedText)
      .method("BackToMenu", &LoadScene::BackToMenu);
  r.add<LevelButtonClicker>("LevelButtonClicker")
      .field("loadcampaign", &LevelButtonClicker::loadcampaign)
      .field("levelname", &LevelButtonClicker::levelname)
      .field("loadlevel", &LevelButtonClicker::loadlevel)
      .field("bgnormalTex", &LevelButtonClicker::bgnormalTex)
      .field("bghoverTex", &LevelButtonClicker::bghoverTex)
      .field("btnClick", &LevelButtonClicker::btnClick)
      .method("LoadLevel", &LevelButtonClicker::LoadLevel);
  // Only Image steers what onCreate hides, and its order matters: entry i is compared with the
  // stored level number.
  r.add<level_lock_unlock>("level_lock_unlock")
      .field("LevelButton", &level_lock_unlock::LevelButton)
      .field("img1", &level_lock_unlock::img1)
      .field("img2", &level_lock_unlock::img2)
      .field("img3", &level_lock_unlock::img3)
      .field("img4", &level_lock_unlock::img4)
      .field("img5", &level_lock_unlock::img5)
      .field("img6", &level_lock_unlock::img6)
      .field("img7", &level_lock_unlock::img7)
      .field("img8", &level_lock_unlock::img8)
      .field("img9", &level_lock_unlock::img9)
      .field("img10", &level_lock_unlock::img10)
      .field("Image", &level_lock_unlock::Image);
  // It has no members of its own, so the name alone is registered.
  r.add<MissionBriefing>("MissionBriefing");
}
