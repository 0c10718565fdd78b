// Wires the physics modules and component types into the engine.
#include "app/options.h"
#include "engine/engine.h"

namespace sf {

void wirePhysics(Engine& e, const AppOptions& o) {
  (void)e;
  (void)o;
}

}  // namespace sf
