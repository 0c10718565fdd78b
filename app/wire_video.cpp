// Wires the video modules and component types into the engine: the built-in content and render
// components always (scenes use them headless too), the window only when something will be seen.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "app/options.h"
#include "app/resident_trim.h"
#include "backends/sdl_gl/window.h"
#include "content/content.h"
#include "engine/content_cache.h"
#include "engine/engine.h"
#include "platform/device.h"
#include "platform/render.h"

namespace sf {
namespace {

// True when the scenario script takes screenshots (so a headless run needs a renderer).
bool scriptTakesScreenshots(const std::string& path) {
  if (path.empty()) return false;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string when, cmd;
    words >> when >> cmd;
    if (!when.empty() && when[0] == '@' && cmd == "screenshot") return true;
  }
  return false;
}

}  // namespace

void wireVideo(Engine& e, const AppOptions& o) {
  registerRenderTypes(e.types());
  device::setScreenSize(o.width, o.height);
  // The textures are made, or read from the content cache, while the window and its GL context come
  // up (the registries lock); the cache's notes are logged here, on the main thread.
#ifdef SKYFANG_SINGLE_THREAD
  const auto policy = std::launch::deferred;  // the browser build has no threads: made at the join
#else
  const auto policy = std::launch::async;
#endif
  auto content = std::async(policy, [] {
    std::vector<CacheNote> notes;
    content::registerBuiltinContent(ContentCache::shared(), &notes);
    return notes;
  });
  struct Join {
    std::future<std::vector<CacheNote>>& f;
    ~Join() {
      for (const CacheNote& n : f.get()) ContentCache::log(n);
      registerBuiltinMaterials();
    }
  } join{content};

  bool wantsPicture = !o.screenshot.empty() || scriptTakesScreenshots(o.script);
  if (o.headless && !wantsPicture) return;  // nothing will be seen: no renderer at all

  // The offscreen driver only for a headless run or when SDL_VIDEODRIVER asks for it (SDL reads
  // that itself); a window that cannot be shown is refused, not run unseen.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool askedOffscreen = asked && std::string(asked) == "offscreen";
  if (!o.headless && !(asked && *asked)) {
    // Only the displays named in the environment are tried: probing the others fails with lines of
    // their own libraries ("XDG_RUNTIME_DIR is invalid...") before SDL gives up.
    const std::string drivers = displayDrivers();
    if (drivers.empty()) {
      std::fprintf(stderr, "skyfang: %s\n", kNoDisplay);
      e.requestQuit(2);
      return;
    }
    setenv("SDL_VIDEODRIVER", drivers.c_str(), 1);
  }
  VideoConfig cfg;
  cfg.width = o.width;
  cfg.height = o.height;
  cfg.fitDesktop = !o.headless && !o.sizeGiven;
  cfg.fullscreen = o.fullscreen && !o.headless;
  cfg.vsync = o.vsync && !o.headless;
  cfg.offscreen = o.headless;
  cfg.needDisplay = !o.headless && !askedOffscreen;
  cfg.hidden = o.headless;
  cfg.screenshotAtExit = o.screenshot;
  std::string why;
  std::unique_ptr<VideoModule> v = VideoModule::create(cfg, &why);
  if (!v && why == kNoDisplay) {
    std::fprintf(stderr, "skyfang: %s\n", why.c_str());
    e.requestQuit(2);
    return;
  }
  if (!v) {
    log::error("video: " + why);
    // A game without a window has nothing to show, and a run asked for a picture cannot take it.
    if (!o.headless || wantsPicture) e.requestQuit(2);
    return;
  }
  // Added before the window, it goes before it: its work on the driver's pages is over before the
  // driver is unloaded.
  if (auto trimmer = makeResidentTrimmer()) e.addModule(std::move(trimmer));
  e.addModule(std::move(v));
}

}  // namespace sf
