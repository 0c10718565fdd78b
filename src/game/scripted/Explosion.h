// On creation pushes every rigid body within its radius away from it and plays an explosion sound.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace scripted {

class Explosion : public sf::Component {
 public:
  int Force = 0;
  int Radius = 0;  // whole units
  std::vector<sf::AudioClip> Sounds;

  void onCreate() override;
};

}  // namespace scripted
