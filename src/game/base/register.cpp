/*
 * Ties the names used in scene data to the members of the base's three component types. Values
 * that need checking are bound as properties, which pass through a setter; the others are fields
 * written directly.
 */
#include "game/base/register.h"

#include "game/base/BaseRaider.h"
#include "game/base/BaseStructure.h"
#include "game/base/FriendlyBase.h"

using namespace sf;

void registerBaseTypes(TypeRegistry& r) {
  using F = FriendlyBase;
  // "health" reads and writes the size of the full pool, not what is left of it. A flashTime of 0
  // is valid: onFrame then skips the division and shows no flash.
  r.add<F>("FriendlyBase")
      .property("health", &F::health, &F::setHealth)
      .property("difficultyDamage", &F::difficultyDamage, &F::setDifficultyDamage)
      .property("smokeBelow", &F::smokeBelow, &F::setSmokeBelow)
      .property("burnBelow", &F::burnBelow, &F::setBurnBelow)
      .field("bulletDamage", &F::bulletDamage)
      .field("rocketDamage", &F::rocketDamage)
      .field("flashTime", &F::flashTime)
      .field("healthBar", &F::healthBar)
      .field("healthFill", &F::healthFill)
      .field("healthText", &F::healthText)
      .field("label", &F::label)
      .field("failedText", &F::failedText)
      .field("lostText", &F::lostText);
  // Only settings are bound; the hit count, look and current effect start from their class
  // defaults.
  r.add<BaseStructure>("BaseStructure")
      .field("aim", &BaseStructure::aim)
      .field("effectOffset", &BaseStructure::effectOffset)
      .field("smokeEffect", &BaseStructure::smokeEffect)
      .field("fireEffect", &BaseStructure::fireEffect)
      .field("wreckEffect", &BaseStructure::wreckEffect)
      .field("wreckFire", &BaseStructure::wreckFire);
  r.add<BaseRaider>("BaseRaider")
      .field("base", &BaseRaider::base)
      .property("attackRange", &BaseRaider::attackRange, &BaseRaider::setAttackRange)
      .property("reach", &BaseRaider::reach, &BaseRaider::setReach)
      .field("aimCone", &BaseRaider::aimCone);
}
