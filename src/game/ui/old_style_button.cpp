/*
 * Splits a button's work into two checks made in turn: pressed on every frame, then receiver, so
 * the scene search and its error log run only on a real press.
 */
#include "game/ui/old_style_button.h"

#include <string>

#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/types.h"

using namespace sf;

namespace old_style_button {

bool pressed(const Object& self) {
  if (!input::pointerDown(0)) return false;
  auto* t = self.getComponent<ScreenTexture>();
  if (!t || !t->pixelInset.contains(input::pointerPosition())) return false;
  // The pause button sets the scale to 0, so a second press during the pause does nothing.
  return time::scale() != 0;
}

Object* receiver(std::string_view button, std::initializer_list<std::string_view> methods) {
  Object* root = findObject("UI Root");
  if (!root) {
    log::error(std::string(button) + ": no \"UI Root\" in the scene; the press is ignored");
    return nullptr;
  }
  // The methods may sit on different components, but one that is missing fails the whole look-up.
  for (std::string_view m : methods) {
    bool found = false;
    for (Component* c : root->components())
      if (c->type().findMethod(m)) found = true;
    if (!found) {
      log::error(std::string(button) + ": \"UI Root\" has no " + std::string(m) + "; the press is ignored");
      return nullptr;
    }
  }
  return root;
}

}  // namespace old_style_button
