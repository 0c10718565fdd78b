// Explosion effects: a blast that pushes the bodies around it (with a random bang), and a burst of
// debris pieces thrown in random directions.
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
