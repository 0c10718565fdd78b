// The hit points of an enemy aircraft (jet, helicopter, drone): a spark and a sound per hit, the
// health bar, and at 0 a wreck that keeps the aircraft's speed, or a splash or ground blast after
// a crash.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class DamageManager : public sf::Component {
 public:
  std::vector<sf::AudioClip> HitSound;
  std::string Effect;
  int HP = 100;
  std::vector<std::string> paticle;
  bool deadflag = false;

  /// One hit of `damage` points dealt by `killer` (a projectile, or what the aircraft crashed into).
  void ApplyDamage(int damage, sf::Object* killer);
  void onStart() override;

 private:
  void Dead();
  const std::string& effectAt(size_t i) const;
  [[maybe_unused]] float smoketime = 0.3f;  // nothing reads it
  bool smoking_ = false;
};
