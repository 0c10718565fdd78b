// The "Loading" scene's loader: loads the mission's environment scene and shows its objective; a
// scene that cannot be loaded shows what went wrong and a way back to the menu.
#pragma once

#include "platform/engine.h"
#include "platform/gui.h"

class LoadScene : public sf::Component {
 public:
  sf::Ref<sf::UiText> textManager;
  sf::Ref<sf::Object> failedPanel;  // shown when the mission's scene fails to load
  sf::Ref<sf::UiText> failedText;   // the file and the first fault
  void onCreate() override;
  void onFrame() override;
  void BackToMenu();

 private:
  bool failed_ = false;
};
