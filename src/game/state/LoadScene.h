// The "Loading" scene's loader: loads the mission's environment scene and shows its objective.
#pragma once

#include "platform/engine.h"
#include "platform/gui.h"

class LoadScene : public sf::Component {
 public:
  sf::Ref<sf::UiText> textManager;
  void onCreate() override;
};
