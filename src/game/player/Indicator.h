// The crosshair: drawn a little right of and below the screen centre; its centre, in screen
// coordinates from the bottom left, is where the launchers aim.
#pragma once

#include "platform/assets.h"
#include "platform/engine.h"

class Indicator : public sf::Component {
 public:
  sf::Texture Crosshair;
  sf::Vec2 focus{0, 0};

  void onGuiPass() override;

 private:
  int cxx = 20;
  int cyy = 60;
};
