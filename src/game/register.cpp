#include "game/register.h"

#include "game/player/CameraSmoothFollow.h"
#include "game/state/GlobalEngine.h"
#include "game/state/LoadMainMenu.h"
#include "platform/types.h"

void registerGameTypes(sf::TypeRegistry& r) {
  r.add<LoadMainMenu>("LoadMainMenu").method("menuLoadLater", &LoadMainMenu::menuLoadLater);
  r.add<GlobalEngine>("GlobalEngine");
  r.add<CameraSmoothFollow>("CameraSmoothFollow")
      .field("Target", &CameraSmoothFollow::Target)
      .field("Offset", &CameraSmoothFollow::Offset);
  r.addStatics("GlobalEngine", [] {
    return sf::Json{{"soundEnable", GlobalEngine::soundEnable},
                    {"musicEnable", GlobalEngine::musicEnable},
                    {"maxLevel", GlobalEngine::maxLevel},
                    {"currentScene", GlobalEngine::currentScene}};
  });
}
