// The browser's side of the window: a WebGL 2 context (OpenGL ES 3.0 to the code) on the page's
// canvas; there is no window manager to ask about and the page's clock is the launch clock.
#include <SDL2/SDL.h>
#include <emscripten.h>

#include "backends/sdl_gl/window.h"
#include "backends/sdl_gl/window_platform.h"

namespace sf {

const char* const kContextName = "WebGL 2";

void prepareGlDriver() {}

std::string displayDrivers() { return "emscripten"; }

void setContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

bool x11WithoutWindowManager(SDL_Window*) { return false; }

double msSinceLaunch() { return emscripten_get_now(); }  // performance.now(): since the page began

}  // namespace sf
