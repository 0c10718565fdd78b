// The debug lines of the physics colliders: while debug drawing is on (F3), every enabled collider
// of an active object is outlined each frame, just before the scene is drawn.
#include "app/debug_lines.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace sf {

void outlineColliders() {
  const Color trigger{1, 0.5f, 0, 1}, solid{0, 1, 0, 1};
  for (Collider* c : findAllOfType<Collider>()) {
    if (!c->enabled() || !c->object().activeInHierarchy()) continue;
    const Object& o = c->object();
    Vec3 s = abs(o.lossyScale());
    Vec3 centre = o.transformPoint(c->center);
    Color col = c->isTrigger ? trigger : solid;
    float widest = std::max({s.x, s.y, s.z});
    switch (c->shape()) {
      case ColliderShape::Box:
        debug::box(centre, static_cast<BoxCollider*>(c)->size * s, o.rotation(), col);
        break;
      case ColliderShape::Sphere:
        debug::sphere(centre, static_cast<SphereCollider*>(c)->radius * widest, col);
        break;
      case ColliderShape::Capsule: {
        auto* k = static_cast<CapsuleCollider*>(c);
        Vec3 size{2 * k->radius, 2 * k->radius, 2 * k->radius};
        size[std::clamp(k->direction, 0, 2)] = std::max(k->height, 2 * k->radius);
        debug::box(centre, size * s, o.rotation(), col);
        break;
      }
      case ColliderShape::Mesh: {
        auto* m = static_cast<MeshCollider*>(c);
        if (!m->mesh || m->mesh->positions.empty()) break;
        Vec3 lo = m->mesh->positions.front(), hi = lo;
        for (Vec3 p : m->mesh->positions) {
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
        debug::box(o.transformPoint((lo + hi) * 0.5f), (hi - lo) * s, o.rotation(), col);
        break;
      }
      case ColliderShape::Terrain: break;  // the ground itself: an outline would hide it
    }
  }
}

void ColliderLines::render(Engine&) {
  if (debug::enabled()) outlineColliders();
}

}  // namespace sf
