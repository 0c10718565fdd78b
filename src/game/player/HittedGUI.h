// The damage overlay: translucent images over the screen that light up on a hit and fade out.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/gui.h"

class HittedGUI : public sf::Component {
 public:
  std::vector<sf::Ref<sf::UiImage>> HittedImages;  // five or more, normally fully transparent
  // Those of them along the screen's edges: a software rasteriser pays for every pixel they tint,
  // so the low quality preset leaves them dark and lets the others (about the health bar) flash.
  std::vector<sf::Ref<sf::UiImage>> ScreenEdgeImages;

  /// A rocket: every image lights up.
  void HittedMissile();
  /// A bullet: two images picked at random (they may be the same one).
  void HittedBullet();
  void onFrame() override;

 private:
  void light(size_t i);
};
