// Wires the physics module and its component types into the engine.
#include "app/options.h"
#include "backends/bullet/bullet_physics.h"
#include "engine/engine.h"

namespace sf {

void wirePhysics(Engine& e, const AppOptions& o) {
  (void)o;
  registerPhysicsTypes(e.types());
  e.addModule(std::make_unique<BulletPhysics>(e));
}

}  // namespace sf
