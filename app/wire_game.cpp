// Wires the game's component types into the engine.
#include "app/options.h"
#include "engine/engine.h"
#include "game/register.h"

namespace sf {

void wireGame(Engine& e, const AppOptions& o) {
  (void)o;
  registerGameTypes(e.types());
}

}  // namespace sf
