// Hides the lock images of the levels up to the one cleared last, and asks for the banner advert.
#pragma once

#include <vector>

#include "platform/engine.h"

class level_lock_unlock : public sf::Component {
 public:
  std::vector<sf::Ref<sf::Object>> LevelButton;  // not used by the behaviour
  sf::Ref<sf::Object> img1, img2, img3, img4, img5, img6, img7, img8, img9, img10;  // not used either
  std::vector<sf::Ref<sf::Object>> Image;  // lock images; entry i hides when "ClearedLevels" > i

  void onCreate() override;
};

/// An empty component that marks briefing objects.
class MissionBriefing : public sf::Component {};
