// The level select's pictures of the ten places, painted in code: "ui_level_1" ... "ui_level_10".
// They are named at launch, clear, and painted when a menu that shows them opens (about 12 ms),
// so a launch straight into a mission does not pay for them.
#pragma once

#include <string>

#include "platform/engine.h"

/// The texture name of level 1..10's picture.
std::string levelPictureName(int level);
/// Names the ten pictures, clear.
void registerLevelPictures();
/// Paints them, once.
void paintLevelPictures();

/// Placed in the menu that shows the pictures: paints them as the scene opens.
class LevelPictures : public sf::Component {
 public:
  void onCreate() override;
};
