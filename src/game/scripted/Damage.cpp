/*
 * Turns a projectile's first valid contact, or a call to Active, into one detonation. Both paths
 * end in goOff, which gathers the targets, creates the effect, deals the damage and removes the
 * projectile.
 */
#include "game/scripted/Damage.h"

#include <algorithm>
#include <vector>

#include "game/scripted/DamageManager.h"
#include "platform/physics.h"

using namespace sf;

namespace scripted {

namespace {
// Counts root itself as inside, so the shooter and all its child parts are ruled out.
bool within(const Object* o, const Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

void Damage::onContactBegin(const Contact& c) {
  Object* struck = c.otherObject.get();
  if (!struck) struck = c.otherBodyObject.get();
  if (!struck || spent_) return;
  if (Object* owner = Owner.get(); owner && within(struck, owner)) return;
  // Shots leaving together brush past each other; only what they are fired at counts.
  if (struck->getComponentInParent<Damage>()) return;
  goOff(c.points.empty() ? object().position() : c.points.front().point, struck);
}

void Damage::Active() {
  if (!spent_) goOff(object().position(), nullptr);
}

void Damage::goOff(Vec3 at, Object* struck) {
  // Set before anything else, so further contacts before removal do nothing.
  spent_ = true;
  std::vector<Ref<DamageManager>> targets;
  if (Explosive) {
    for (Collider* col : physics::overlapSphere(at, std::max(ExplosionRadius, 0.0f))) {
      // A target with three colliders in range is listed once and takes the damage once.
      auto* m = col->object().getComponentInParent<DamageManager>();
      if (m && std::find(targets.begin(), targets.end(), Ref<DamageManager>(m)) == targets.end()) targets.push_back(m);
    }
  } else if (struck) {
    if (auto* m = struck->getComponentInParent<DamageManager>()) targets.push_back(m);
  }
  if (!Effect.empty()) instantiate(Effect, at, object().rotation());
  // Each reference is checked again, as an earlier hit may have removed a later target.
  for (const Ref<DamageManager>& m : targets)
    if (DamageManager* t = m.get()) t->ApplyDamage(damage);
  destroy(&object());
}

}  // namespace scripted
