// What the game state drives each frame from the touch controller (the player's helicopter), so
// the state holds it without seeing the player's classes.
#pragma once

#include "platform/engine.h"
#include "platform/touch.h"

class GlobalGameState;

class TouchPilot : public sf::Component {
 public:
  virtual void ControlByTouch(sf::TouchController* ctrl, GlobalGameState* game) = 0;
};
