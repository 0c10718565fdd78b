// Whether an X display has a window manager, asked apart from the rest of the window code: Xlib's
// headers define names (Status, None, Bool) that clash with the engine's.
#pragma once

struct SDL_Window;

namespace sf {
/// True on an X display with no window manager, which ignores a full-screen request while SDL
/// takes the window to be the whole screen; false anywhere else.
bool x11WithoutWindowManager(SDL_Window* w);
}  // namespace sf
