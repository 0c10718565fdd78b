// Fits a group of old-style screen-space textures and texts laid out for 800 x 480 to the screen:
// when the group is created, and again whenever the window or the HUD size changes. Sizes scale by
// one factor (an icon keeps its shape on any window); each member keeps its distance, so scaled,
// from the side or the middle of the screen it lies nearest.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui.h"
#include "platform/object.h"

class GuiScale : public sf::Component {
 public:
  /// The last font size computed.
  int32_t fontSize() const { return fsize; }

  void onCreate() override;
  void onFrame() override;

 private:
  int32_t fsize = 0;

  // The members' own values, for the 800 x 480 design screen.
  struct TextureMember {
    sf::Ref<sf::ScreenTexture> c;
    sf::Rect inset;
  };
  struct TextMember {
    sf::Ref<sf::ScreenText> c;
    sf::Vec2 offset;
    int fontSize;
  };
  std::vector<TextureMember> textures_;
  std::vector<TextMember> texts_;
  int appliedW_ = 0, appliedH_ = 0;
  float appliedHud_ = 0;
  void apply(int W, int H, float hud);
};
