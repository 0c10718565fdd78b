// Fits a group of old-style screen-space textures and texts laid out for 800 x 480 to the screen,
// once, when the group is created.
#pragma once

#include <cstdint>

#include "platform/object.h"

class GuiScale : public sf::Component {
 public:
  /// The last font size computed.
  int32_t fontSize() const { return fsize; }

  void onCreate() override;

 private:
  int32_t fsize = 0;
};
