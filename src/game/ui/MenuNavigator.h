// Keyboard and gamepad for the widgets under its object: arrows, the d-pad or the left stick move a
// visible focus between the buttons on screen (Tab and Shift+Tab in screen order), Enter or A
// presses the focused one, and Escape, B or Start press the first of the back buttons that is
// showing (back, cancel, pause or resume). A pointer moving onto a button focuses it.
// A button without a rectangle of its own is never focused (a key-only pause button).
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/gui.h"

class MenuNavigator : public sf::Component {
 public:
  // --- scene settings ---
  /// Pressed by Escape, B and Start: the first one that is showing and can be pressed.
  std::vector<sf::Ref<sf::UiButton>> backButtons;
  sf::Color focusColor{1.0f, 0.78f, 0.25f, 1};

  void onFrame() override;
  void onGuiPass() override;

  /// The focused button, or null when no button can take the focus.
  sf::UiButton* focused() const { return focus_.get(); }
  /// The buttons the focus can visit now, in the order of the scene (valid until the next call).
  const std::vector<sf::UiButton*>& candidates() const;

 private:
  enum class Dir { None, Up, Down, Left, Right };
  Dir readDirection();
  void move(Dir d, const std::vector<sf::UiButton*>& all);

  sf::Ref<sf::UiButton> focus_;
  sf::Vec2 lastPointer_{0, 0};  // last frame's, so only a pointer that moves takes the focus
  bool havePointer_ = false;
  bool stickHeld_ = false;
  // Reused by candidates() every frame.
  mutable std::vector<sf::UiElement*> widgets_;
  mutable std::vector<sf::UiButton*> candidates_;
};
