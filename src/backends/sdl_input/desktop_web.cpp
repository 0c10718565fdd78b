// The browser's desktop services: addresses open in a new tab, the clipboard is the page's, and
// the route check is the browser's own idea of being online.
#include <SDL2/SDL.h>
#include <emscripten.h>

#include <memory>

#include "backends/sdl_input/desktop.h"
#include "engine/log.h"

namespace sf {
namespace {

// noopener: the opened page gets no handle on the game's, and so the game none on it either; it
// cannot tell a pop-up blocker's refusal from an open tab.
EM_JS(int, sfOpenTab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
  return 1;
});
EM_JS(int, sfOnline, (), { return navigator.onLine ? 1 : 0; });

class WebDesktop : public DesktopServices {
 public:
  bool openUrl(const std::string& url) override { return sfOpenTab(url.c_str()) != 0; }
  void setClipboard(const std::string& text) override {
    if (SDL_SetClipboardText(text.c_str()) != 0) log::warning(std::string("clipboard: ") + SDL_GetError());
  }
  bool hasRouteOut() override { return sfOnline() != 0; }
  bool canQuit() const override { return false; }
};

}  // namespace

std::unique_ptr<DesktopServices> makeDesktopServices() { return std::make_unique<WebDesktop>(); }

}  // namespace sf
