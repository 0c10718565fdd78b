// The hit points of the scripted set's targets: each hit plays a hit sound, and at 0 or below the
// target is replaced by its death effect.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace scripted {

class DamageManager : public sf::Component {
 public:
  std::vector<sf::AudioClip> hitsound;
  std::string effect;  // death effect template
  int HP = 100;

  /// One hit of `damage` points.
  void ApplyDamage(float damage);
  /// Replaces the target by its death effect (once, however many hits finish it in one frame).
  void Dead();

  bool dead() const { return dead_; }

 private:
  bool dead_ = false;
};

}  // namespace scripted
