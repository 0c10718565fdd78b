// Drives a projectile forward by accelerating its body, with a factor that ramps up to a maximum,
// and removes it after its lifetime.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace scripted {

class MoverBullet : public sf::Component {
 public:
  std::vector<sf::AudioClip> Sounds;  // not read
  int Lifetime = 0;                   // seconds until removal
  bool Projectile = false;            // true: launched ballistic, not accelerated
  int Speed = 80;                     // acceleration factor, units per second squared
  int SpeedMax = 80;
  float SpeedMult = 1;                // added each frame while Speed < SpeedMax (whole part kept)

  void onCreate() override;
  void onFrame() override;
};

}  // namespace scripted
