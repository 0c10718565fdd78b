// The scripted set's homing missile: flies at a steady speed along its nose and turns the nose toward
// the nearest target ahead of it that carries one of its tags.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace scripted {

class MoverMissile : public sf::Component {
 public:
  float Speed = 60;                          // units per second
  float Damping = 3;                         // fraction of the turn toward the target per second
  std::vector<std::string> TargetTag{"Enemy"};
  float DistanceLock = 400;                  // units
  float AimDirection = 0.5f;                 // cosine of the widest angle off the nose a target may be
  sf::Ref<sf::Object> Target;

  void onStep() override;

 private:
  mutable std::vector<sf::Object*> tagged_;  // reused by each step's target search
  sf::Object* findTarget() const;
};

}  // namespace scripted
