// The level select's pictures of the campaign's places, painted in code: "ui_level_1", ... for
// each level, the painting the campaign names for it.
// They are named at launch, clear, and painted when a menu that shows them opens (about 12 ms),
// so a launch straight into a mission does not pay for them.
#pragma once

#include <string>

#include "platform/engine.h"

/// The texture name of level 1..10's picture.
std::string levelPictureName(int level);
/// Whether a campaign level may name this picture ("sea", "glacier", ...).
bool isLevelPicture(const std::string& name);
/// Names the levels' pictures, clear.
void registerLevelPictures();
/// Paints them, once.
void paintLevelPictures();

/// Placed in the menu that shows the pictures: paints them as the scene opens.
class LevelPictures : public sf::Component {
 public:
  void onCreate() override;
};
