// The scripted set's projectile damage: on striking something, or when told to go off, it creates its
// hit effect, hands its damage to the DamageManager it struck (or, if explosive, to every one within
// its radius) and removes the projectile.
#pragma once

#include <string>

#include "platform/engine.h"

namespace scripted {

class Damage : public sf::Component {
 public:
  float damage = 20;            // hit points per hit
  bool Explosive = false;       // damages every target within ExplosionRadius
  float ExplosionRadius = 6;    // units
  std::string Effect;           // template created where it goes off
  sf::Ref<sf::Object> Owner;    // the shooter: never struck

  void onContactBegin(const sf::Contact& c) override;
  /// Goes off where it is now (explosive damage only; a direct hit needs a target).
  void Active();

 private:
  void goOff(sf::Vec3 at, sf::Object* struck);
  bool spent_ = false;  // one hit per projectile, however many contacts a step reports
};

}  // namespace scripted
