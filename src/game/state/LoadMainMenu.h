// The start-up scene's loader: passes to the main menu two seconds after launch.
#pragma once

#include "platform/engine.h"

class LoadMainMenu : public sf::Component {
 public:
  void onCreate() override { invoke("menuLoadLater", 2.0); }
  void menuLoadLater() { sf::loadScene(2); }
};
