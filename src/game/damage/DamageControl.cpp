#include "game/damage/DamageControl.h"

#include "platform/types.h"

using namespace sf;

void DamageControl::ApplyDamage(int damage) { object().sendMessage("SetDamage", damage); }

namespace {
Component* findManager() {
  Object* gc = findWithTag("GameController");
  if (!gc) return nullptr;
  for (Component* c : gc->components())
    if (c->type().findMethod("RegisteredEnemies")) return c;
  return nullptr;
}
}  // namespace

void DamageControl::onFrame() {
  if (!tvGamePlayManager) tvGamePlayManager = findManager();
  Component* m = tvGamePlayManager.get();
  if (m && unregistered) {
    unregistered = false;
    m->object().sendMessage("RegisteredEnemies");
  }
}

void DamageControl::onDestroy() {
  if (Component* m = tvGamePlayManager.get()) m->object().sendMessage("UnRegisterEnemies");
}
