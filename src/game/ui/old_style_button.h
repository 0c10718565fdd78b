// What the old-style pause and exit buttons share: their hit test on the screen-space texture and
// the look-up of their receiver on "UI Root".
#pragma once

#include <initializer_list>
#include <string_view>

namespace sf {
class Object;
}

namespace old_style_button {
/// True when the primary pointer went down in this frame inside the pixel inset of the object's
/// screen-space texture (left and bottom edges inside), while the game clock runs. The object's
/// own screen position is not added: these textures sit at the screen origin.
bool pressed(const sf::Object& self);
/// "UI Root" when some component on it takes every one of `methods` by name; otherwise null,
/// after one log line naming what is missing.
sf::Object* receiver(std::string_view button, std::initializer_list<std::string_view> methods);
}  // namespace old_style_button
