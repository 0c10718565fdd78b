// Drives its object like a car from the "Horizontal" (turn) and "Vertical" (forward, back) axes.
#pragma once

#include "platform/engine.h"

namespace scripted {

class Carmover : public sf::Component {
 public:
  float speed = 20;       // units per second at full vertical input
  float turnspeed = 100;  // degrees per second at full horizontal input

  void onFrame() override;
};

}  // namespace scripted
