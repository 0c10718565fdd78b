/*
 * Passes weapon damage on as a message and counts this enemy once: onFrame looks for the manager
 * until it finds one, then registers; onDestroy unregisters with it.
 */
#include "game/damage/DamageControl.h"

#include "game/damage/parts.h"

using namespace sf;

void DamageControl::ApplyDamage(int damage) { object().sendMessage("SetDamage", damage); }

void DamageControl::onFrame() {
  if (!tvGamePlayManager) tvGamePlayManager = damage::findGameplayManager();
  Component* m = tvGamePlayManager.get();
  if (m && unregistered) {
    unregistered = false;
    m->object().sendMessage("RegisteredEnemies");
  }
}

void DamageControl::onDestroy() {
  if (Component* m = tvGamePlayManager.get()) m->object().sendMessage("UnRegisterEnemies");
}
