// Wires the game's component types into the engine.
#include "app/options.h"
#include "engine/engine.h"
#include "game/content/hud_rig_textures.h"
#include "game/content/hud_textures.h"
#include "game/register.h"
#include "game/state/GlobalEngine.h"

namespace sf {

void wireGame(Engine& e, const AppOptions& o) {
  registerHudTextures();
  registerHudRigTextures();
  registerGameMaterials();
  registerGameTypes(e.types());
  // The mission flag sets the mission number before the first scene, as the menus would.
  if (o.mission) GlobalEngine::currentScene = *o.mission;
}

}  // namespace sf
