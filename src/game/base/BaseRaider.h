// A gunship sent against the friendly base: within reach of it, its own rocket launcher aims at
// the base's buildings ahead instead of at the player, so each attack run puts rockets into the
// base. Away from the base, or once the base is lost, it fights as any gunship does.
#pragma once

#include "platform/engine.h"

namespace sf {
class ShootGuideMissile;
}
class FriendlyBase;

class BaseRaider : public sf::Component {
 public:
  sf::Ref<sf::Object> base;  // the object with the FriendlyBase

  // Checked on the way in from data: both above 0.
  float attackRange() const { return attackRange_; }
  void setAttackRange(float r);  // horizontal distance from the base's centre within which it attacks
  float reach() const { return reach_; }
  void setReach(float r);  // the farthest building it fires at
  float aimCone = 50;      // degrees either side of its heading a building may be

  void onCreate() override;
  void onFrame() override;

  /// The building its launcher is aimed at now, or null.
  sf::Object* aimedAt() const;

 private:
  sf::Object* pick(FriendlyBase& fb) const;

  float attackRange_ = 220;
  float reach_ = 240;
  sf::Ref<sf::ShootGuideMissile> launcher_;
};
