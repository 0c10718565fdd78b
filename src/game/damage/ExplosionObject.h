// The debris of an explosion effect: pieces thrown in random directions, living a short while.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class ExplosionObject : public sf::Component {
 public:
  sf::Vec3 Force{0, 0, 0};
  std::string Debris;
  int Num = 0;
  int Scale = 20;
  std::vector<sf::AudioClip> Sounds;
  float LifeTimeObject = 2;
  bool RandomScale = false;

  void onCreate() override;
};
