/*
 * Scales a soldier's health by the difficulty at start, subtracts hits, and swaps the dead soldier
 * for a short-lived corpse.
 */
#include "game/damage/SoldierDestroyer.h"

#include "game/damage/enemyHealthBar.h"
#include "game/damage/parts.h"
#include "game/state/Difficulty.h"
#include "platform/random.h"

using namespace sf;

void SoldierDestroyer::onStart() {
  health *= difficulty::current().health;
  if (auto* bar = getComponent<enemyHealthBar>()) bar->InitHealth(health);
}

void SoldierDestroyer::SetDamage(int damage) {
  health -= float(damage);
  // Exactly 0 survives: from health 3, a hit of 3 leaves the soldier standing and 4 kills.
  if (health < 0 && !bFlag) {
    damage::reportKill(object());
    DeadSoldier();
    bFlag = true;
  }
  if (auto* bar = getComponent<enemyHealthBar>()) bar->RecvHealthVal(health);
}

void SoldierDestroyer::DeadSoldier() {
  // Draws 0 or 1; a missing or empty entry just leaves no corpse.
  size_t index = size_t(sf::random().range(0, 2));
  if (index < deadSoldier.size() && !deadSoldier[index].empty())
    if (Object* corpse = instantiate(deadSoldier[index], object().position(), object().rotation()))
      destroy(corpse, 5);
  destroy(&object());
}
