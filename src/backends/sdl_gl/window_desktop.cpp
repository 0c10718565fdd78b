// The desktop's side of the window: an OpenGL 3.3 core context, Mesa's settings, the X11 window
// manager check and the process's start time.
#include "backends/sdl_gl/window_platform.h"

// Before Xlib, whose macros (None, Bool, Status) would rename the engine's names it declares.
#include "backends/sdl_gl/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#ifdef SKYFANG_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SF_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SF_ASAN 1
#endif

#ifdef SF_ASAN
#include <dlfcn.h>
// Mesa's driver keeps a few allocations until the process ends and is unloaded before the leak
// check runs, which then cannot name it. Keep the driver loaded and leave its leaks out.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libdrm\n";
}
#endif

namespace sf {

const char* const kContextName = "OpenGL 3.3 core";

void prepareGlDriver() {
#ifdef SF_ASAN
  for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libglapi.so.0"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
  // LeakSanitizer's stop-the-world tracer at exit can crash racing the driver's threads ("Tracer
  // caught signal 11"): a sanitizer build rasterises in the calling thread and keeps no shader
  // cache (whose writer thread raced it when several copies started at once).
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#endif
  // Mesa's software rasteriser starts one thread per CPU in the machine, not per CPU this process
  // may run on: pinned to two cores it would keep fifteen threads (and their memory) fighting
  // for them. An explicit LP_NUM_THREADS is left alone.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    setenv("LP_NUM_THREADS", std::to_string(std::max(1, CPU_COUNT(&set))).c_str(), 0);
}

std::string displayDrivers() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return std::string(x && *x ? "x11" : "") + (wl && *wl ? (x && *x ? ",wayland" : "wayland") : "");
}

void setContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

// The process's start time from /proc, against the boot clock.
double msSinceLaunch() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
    if (i == 22) {
      timespec now{};
      clock_gettime(CLOCK_BOOTTIME, &now);
      double started = std::stod(field) / double(sysconf(_SC_CLK_TCK));
      return (double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - started) * 1000.0;
    }
  }
  return -1;
}

// A window manager says it is there with _NET_SUPPORTING_WM_CHECK on the root window.
bool x11WithoutWindowManager(SDL_Window* w) {
#ifdef SKYFANG_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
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
