// The frame counter: the frame rate measured over each second of game time, drawn in the
// top-left corner in a colour that shows its band.
#pragma once

#include <string>

#include "platform/gui.h"
#include "platform/object.h"

class FramesPerSecond : public sf::Component {
 public:
  /// The label shown; empty until the first measurement ends.
  const std::string& label() const { return text; }
  const sf::GuiStyle& labelStyle() const { return style_label; }

  void onCreate() override;
  void onFrame() override;
  void onGuiPass() override;

 private:
  float updateInterval = 1;
  float seconds = 0;
  float frames = 0;
  std::string text;
  sf::GuiStyle style_label = labelFont(sf::GuiStyle{});
  sf::GuiStyle style_shadow = labelFont(sf::GuiStyle::shadow());
  sf::Rect pos_label{5, 5, 100, 25};
  sf::Rect pos_shadow{6, 6, 100, 25};

  static sf::GuiStyle labelFont(sf::GuiStyle s) {
    s.font = "DejaVuSans-Bold";
    return s;
  }
};
