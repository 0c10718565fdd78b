#include "game/register.h"

#include "game/state/LoadMainMenu.h"
#include "platform/types.h"

void registerGameTypes(sf::TypeRegistry& r) {
  r.add<LoadMainMenu>("LoadMainMenu").method("menuLoadLater", &LoadMainMenu::menuLoadLater);
}
