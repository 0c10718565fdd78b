// On creation scatters debris copies around itself, each with a random size, push and lifetime.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace scripted {

class ExplosionObject : public sf::Component {
 public:
  sf::Vec3 Force{0, 0, 0};     // per-axis limit of each piece's random push
  std::string Objcet;          // debris template
  int Num = 0;                 // pieces
  int Scale = 20;              // exclusive upper bound of the random size; 0 or less: template size
  std::vector<sf::AudioClip> Sounds;
  float LifeTimeObject = 2;    // seconds each piece lives

  void onCreate() override;
};

}  // namespace scripted
