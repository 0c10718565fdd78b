// Puts the player's HUD size on a group of widgets: each one's rectangle grows or shrinks about
// the point of the screen it is anchored to (its corner, edge or centre), and texts with it, on
// top of the scaling every widget has from the window's size.
#pragma once

#include <vector>

#include "platform/gui.h"
#include "platform/object.h"

class HudSize : public sf::Component {
 public:
  /// The factor last applied (1 for medium).
  float applied() const { return applied_; }

  void onCreate() override;
  void onFrame() override;

 private:
  // The members' own values, as the scene gave them.
  struct Member {
    sf::Ref<sf::UiElement> e;
    sf::Rect rect;
    float fontSize;  // texts only
  };
  std::vector<Member> members_;
  float applied_ = 1;
  void apply(float factor);
};
