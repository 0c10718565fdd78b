// The damage a weapon projectile delivers: on contact (or when its fuse runs out) it shows its hit
// or splash effect and damages what it struck, routed by the struck collider's name, directly or
// to everything within its explosion radius.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/state/MissionResults.h"
#include "platform/engine.h"
#include "platform/physics.h"

class DamageBase : public sf::Component {
 public:
  std::string Effect;
  std::string waterEffecet;
  float LifeTimeEffect = 3;
  sf::Ref<sf::Object> Owner;
  int Damage = 1;
  std::vector<std::string> TargetTag{"Enemy"};
};

class Damage : public DamageBase {
 public:
  bool Explosive = false;
  float ExplosionRadius = 20;
  float ExplosionForce = 1000;
  bool HitedActive = true;
  float TimeActive = 0;
  bool RandomTimeActive = false;

  /// Ends the projectile: hit effect, area damage when explosive, removal.
  void Active();
  /// Ends it with its hit effect only.
  void ActiveE();
  /// Ends it in the water: splash, area damage when explosive, removal.
  void WaterActive();
  void ExplosionDamage();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onContactBegin(const sf::Contact& c) override;

  bool ended() const { return ended_; }
  /// A round of the player's: its first blow to an enemy counts as a hit of this weapon.
  void countHitsFor(results::Weapon w) { weapon_ = w; }

 private:
  void NormalDamage(const sf::Contact& c);
  void ignoreOwner();
  /// Spawns an effect copy where the projectile is, removed after LifeTimeEffect.
  void showEffect(const std::string& effect);
  float timetemp = 0;
  /// Counts the hit once, for a round of the player's.
  void landed();
  std::optional<results::Weapon> weapon_;
  bool ended_ = false;  // the projectile has done its damage; it is removed at the end of the frame
  bool ownerIgnored_ = false;
};

namespace damage {
/// True for the collider names of aircraft, which take their hits through a DamageManager.
bool isAircraftName(const std::string& colliderName);
/// True for the collider names of ship hulls, whose relay sits on the collider's parent.
bool isHullName(const std::string& colliderName);
/// The enemy rounds that hurt what they strike by their kind (the player, the friendly base).
enum class EnemyShot { None, Bullet, Rocket };
/// Which one an object is, by its name.
EnemyShot enemyShotOf(const std::string& objectName);
}  // namespace damage
