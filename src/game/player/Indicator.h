// The crosshair: drawn a little right of and below the screen centre; its centre, in screen
// coordinates from the bottom left, is where the launchers aim.
#pragma once

#include <optional>

#include "platform/assets.h"
#include "platform/engine.h"

class Indicator : public sf::Component {
 public:
  sf::Texture Crosshair;
  sf::Vec2 focus{0, 0};

  void onGuiPass() override;
  /// With debug lines on (F3): the crosshair's ray, green up to what it meets, red when it meets nothing.
  void onLateFrame() override;

  /// Where the ray through a screen point meets the world, past the helicopter's own colliders
  /// (1000 units along it when it meets nothing); none without a camera.
  struct Aim {
    sf::Vec3 origin{}, point{};
    bool hit = false;
  };
  static std::optional<Aim> aimThrough(sf::Vec2 screenPoint);

 private:
  int cxx = 20;
  int cyy = 60;
};
