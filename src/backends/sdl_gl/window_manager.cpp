/*
 * Asks the X server, over the connection SDL already holds, whether the root window carries a
 * window manager's check property. Under another video system, or in a build without SKYFANG_X11,
 * the answer is false.
 */
#include "backends/sdl_gl/window_manager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#ifdef SKYFANG_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace sf {

// A window manager says it is there with _NET_SUPPORTING_WM_CHECK on the root window.
bool x11WithoutWindowManager(SDL_Window* w) {
#ifdef SKYFANG_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  // True means look up without creating, so None shows that no client has named this atom on the
  // server.
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &left,
                                  &data) == Success &&
               type == XA_WINDOW && n == 1;
  if (data) XFree(data);
  return !found;
#else
  (void)w;
  return false;
#endif
}

}  // namespace sf
