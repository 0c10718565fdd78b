// Wires the physics module and its component types into the engine, and the outlines of its
// colliders for the debug lines.
#include "app/debug_lines.h"
#include "app/options.h"
#include "backends/bullet/bullet_physics.h"
#include "engine/engine.h"

namespace sf {

void wirePhysics(Engine& e, const AppOptions& o) {
  (void)o;
  registerPhysicsTypes(e.types());
  e.addModule(std::make_unique<BulletPhysics>(e));
  e.addModule(std::make_unique<ColliderLines>());  // before the renderer, which draws the lines
}

}  // namespace sf
