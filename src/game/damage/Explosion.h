// The blast of an explosion effect: pushes the bodies around it and plays one of its bangs.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class Explosion : public sf::Component {
 public:
  int Force = 0;
  int Radius = 0;
  std::vector<sf::AudioClip> Sounds;

  void onCreate() override;
};
