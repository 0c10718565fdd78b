/*
 * Turns each hit on an aircraft into feedback and lost hit points, and the first lethal one into
 * its removal. ApplyDamage updates health and the bar on every hit, while smoke and death happen
 * once each, guarded by flags. What dealt the lethal hit decides what Dead leaves behind.
 */
#include "game/damage/DamageManager.h"

#include <cmath>

#include "game/damage/enemyHealthBar.h"
#include "game/damage/parts.h"
#include "game/state/Difficulty.h"
#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

void DamageManager::onStart() {
  // Scaled before the bar is set up, so both start from the same value. 50 points at a factor of
  // 0.75 give 37.5, rounded to 38.
  HP = int(std::lround(float(HP) * difficulty::current().health));
  if (auto* bar = getComponent<enemyHealthBar>()) bar->InitHealth(float(HP));
}

const std::string& DamageManager::effectAt(size_t i) const {
  static const std::string none;
  return i < paticle.size() ? paticle[i] : none;
}

void DamageManager::ApplyDamage(int damage, Object* killer) {
  Object& self = object();
  if (Object* spark = damage::spawnAt(effectAt(4), self.position())) destroy(spark, 2);
  HP -= damage;
  if (auto* bar = getComponent<enemyHealthBar>()) bar->RecvHealthVal(float(HP));
  if (!HitSound.empty()) {
    const AudioClip& clip = HitSound[size_t(sf::random().range(0, int(HitSound.size())))];
    if (clip) audio::playClipAtPoint(clip, self.position());
  }
  // Badly hit: the aircraft trails its damage smoke from here on.
  if (HP <= 59 && !smoking_ && !deadflag) {
    // The threshold counts points left after scaling, not a share: from 125 it takes 66 points of
    // damage to reach 59.
    smoking_ = true;
    if (Object* smoke = damage::spawnAt(effectAt(2), self.position())) smoke->setParent(&self, true);
  }
  // An aircraft dies once: a second lethal hit in the same frame leaves no second wreck.
  if (HP <= 0 && !deadflag) {
    deadflag = true;
    damage::reportKill(self);
    if (killer && killer->tag() == "water") {
      damage::spawnAt(effectAt(0), self.position());
      // With Effect emptied, Dead skips the wreck.
      Effect.clear();
    } else if (killer && killer->tag() == "Terrain") {
      damage::spawnAt(effectAt(1), self.position());
      Effect.clear();
    }
    Dead();
  }
}

void DamageManager::Dead() {
  Object& self = object();
  if (!Effect.empty()) {
    Vec3 at = self.position();
    if (Effect == "f16a_Dead_off") at += Vec3(0, 2, 0);
    if (Object* wreck = instantiate(Effect, at, self.rotation())) {
      auto* mine = getComponent<Rigidbody>();
      auto* its = wreck->getComponent<Rigidbody>();
      if (mine && its) its->setVelocity(mine->velocity());
    }
  }
  destroy(&self);
}
