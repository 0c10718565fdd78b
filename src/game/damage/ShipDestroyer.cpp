#include "game/damage/ShipDestroyer.h"

#include "game/damage/parts.h"

using namespace sf;

namespace damage {
void sinkStep(Object& hull) {
  float dt = time::delta();
  hull.translate(Vec3(0, -1.5f * dt, 0), Space::World);
  hull.rotate(hull.forward(), 5 * dt, Space::Self);
  if (hull.position().y < -10) destroy(&hull);
}

void explodeOnHull(Object& hull, const std::string& effect, const std::vector<Ref<Object>>& points) {
  for (const Ref<Object>& p : points) {
    Object* at = p.get();
    if (!at) continue;
    if (Object* e = spawnAt(effect, at->position())) {
      e->setParent(&hull, true);
      destroy(e, 3);
    }
  }
}
}  // namespace damage

void ShipDestroyer::onCreate() { myTransform = &object(); }

void ShipDestroyer::onFrame() {
  if (deadFlag) damage::sinkStep(object());
}

void ShipDestroyer::blameStep() { damage::disableNamed(&object(), "PatrolMoveController"); }

void ShipDestroyer::deathStep() {
  damage::explodeOnHull(object(), destroyParticle, blamePos);
  // The ship's own foam first, so one ship sinking never foams under another.
  Object* foam = object().find("water_foam");
  if (!foam) foam = findObject("water_foam");
  if (foam)
    if (auto* ps = foam->getComponent<ParticleSystem>()) ps->play();
  // Every gun and turret aboard falls silent, listed or not, and the ship leaves its route.
  disableGuns();
  for (const Ref<Object>& t : turret) damage::disableNamed(t.get(), "RotateTurret");
  damage::disableInHierarchy(&object(), "ShootBullet");
  damage::disableInHierarchy(&object(), "RotateTurret");
  damage::disableNamed(&object(), "PatrolMoveController");
}
