// What the window code needs that differs between the desktop and the browser, each in a file of
// its own that the build picks (window_desktop.cpp, window_web.cpp). Kept apart from the rest of
// the window code too because Xlib's headers define names (Status, None, Bool) that clash with
// the engine's.
#pragma once

struct SDL_Window;

namespace sf {

/// The kind of GL context asked for, for messages ("OpenGL 3.3 core", "WebGL 2").
extern const char* const kContextName;

/// Before SDL's video starts: settings for the GL driver (the software rasteriser's threads).
void prepareGlDriver();

/// The SDL_GL attributes of the context kContextName names.
void setContextAttributes();

/// True on an X display with no window manager, which ignores a full-screen request while SDL
/// takes the window to be the whole screen; false anywhere else.
bool x11WithoutWindowManager(SDL_Window* w);

/// Milliseconds since the process (or the page) started; below 0 when that is not known.
double msSinceLaunch();

}  // namespace sf
