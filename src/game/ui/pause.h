// The old-style pause button: a screen-space texture that stops the mission and shows the pause
// panel through the screen controller on "UI Root".
#pragma once

#include <vector>

#include "platform/gui.h"
#include "platform/object.h"

class pause : public sf::Component {
 public:
  // --- scene settings, kept for the scenes that fill them; the behaviour does not read them ---
  sf::Ref<sf::Object> pausepanel;
  std::vector<sf::Ref<sf::ScreenTexture>> disableGUIs;

  void onFrame() override;
};
