// The old-style exit button: a screen-space texture that opens the exit confirmation through the
// screen controller on "UI Root".
#pragma once

#include <vector>

#include "platform/gui.h"
#include "platform/object.h"

class exitMission : public sf::Component {
 public:
  // --- scene setting, kept for the scenes that fill it; the behaviour does not read it ---
  std::vector<sf::Ref<sf::ScreenTexture>> disableGUIs;

  void onFrame() override;
};
