/*
 * Finds components by type name, on one object or down its tree, and acts on what it finds. A
 * lookup without a match gives null and the disabling calls then do nothing, so callers need no
 * check first. A kill report goes through the enemy's ground or air relay to the object that
 * counts it.
 */
#include "game/damage/parts.h"

#include "game/damage/AircraftRelay.h"
#include "game/damage/DamageControl.h"
#include "platform/physics.h"
#include "platform/types.h"

using namespace sf;

namespace damage {

Component* componentNamed(const Object* o, std::string_view type) {
  return o ? o->getComponent(type) : nullptr;
}

void disableNamed(const Object* o, std::string_view type) {
  if (Component* c = componentNamed(o, type)) c->setEnabled(false);
}

void disableInHierarchy(const Object* root, std::string_view type) {
  if (!root) return;
  for (Component* c : root->components())
    if (c->typeName() == type) c->setEnabled(false);
  for (int i = 0; i < root->childCount(); ++i) disableInHierarchy(root->child(i), type);
}

Component* findGameplayManager() {
  Object* gc = findWithTag("GameController");
  if (!gc) return nullptr;
  // Recognised by the method it offers, not by its type; the first component with it wins.
  for (Component* c : gc->components())
    if (c->type().findMethod("RegisteredEnemies")) return c;
  return nullptr;
}

Component* findInHierarchy(const Object* root, std::string_view type) {
  if (!root) return nullptr;
  if (Component* c = root->getComponent(type)) return c;
  // A match deep under the first child wins over one directly on the second.
  for (int i = 0; i < root->childCount(); ++i)
    if (Component* c = findInHierarchy(root->child(i), type)) return c;
  return nullptr;
}

void freeBodies(Object& root) {
  for (Rigidbody* rb : root.getComponentsInChildren<Rigidbody>()) {
    rb->isKinematic = false;
    // A sleeping body would hang in place until something disturbed it.
    rb->wakeUp();
  }
}

void reportKill(Object& enemy) {
  const auto* ground = enemy.getComponent<DamageControl>();
  const auto* air = enemy.getComponent<AircraftRelay>();
  // A counted ground relay takes precedence; otherwise the air relay decides, and null means no
  // message.
  Component* counted = ground && ground->counted() ? ground->countedWith() : air ? air->countedWith() : nullptr;
  if (counted) counted->object().sendMessage("EnemyKilled", Value(enemy.id()), false);
}

Object* spawnAt(const std::string& templateName, Vec3 position) {
  if (templateName.empty()) return nullptr;
  return instantiate(templateName, position);
}

}  // namespace damage
