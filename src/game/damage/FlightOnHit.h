// Crash damage of an aircraft: touching anything with one of the crash tags plays a crash sound
// and deals `Damage` to the aircraft's DamageManager, the touched object being the killer.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class FlightOnHit : public sf::Component {
 public:
  std::vector<std::string> Tag{"Terrain"};
  int Damage = 100;
  std::vector<sf::AudioClip> SoundOnHit;

  void onContactBegin(const sf::Contact& c) override;
};
