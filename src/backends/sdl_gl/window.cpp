// The SDL window and GL context, its events and keys (F12 screenshot, F3 debug lines), and the
// frame: scene in render, overlay and screenshots in endFrame, present.
#include "backends/sdl_gl/window.h"

#include <SDL2/SDL.h>
#include "backends/sdl_gl/gl_api.h"

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <sstream>

#include "backends/sdl_gl/gl_renderer.h"
#include "backends/sdl_gl/screenshot.h"
#include "backends/sdl_gl/window_platform.h"
#include "platform/device.h"
#include "engine/engine.h"
#include "engine/script.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace sf {

// Opens an SDL window with a GL context and drives each frame through it. Events are pumped first
// and may queue screenshots or change the drawable size; then the scene is drawn, submitted 2D
// lists go on top, queued shots are read back and the buffers are swapped. The drawable size is
// shared by the renderer, the device module and the readback. At the end of a frame its overlay
// lists are kept, so the same picture can be drawn again later. GL calls need the context made in
// create, which the destructor deletes last of the GL things.
const char* const kNoDisplay = "no display: set DISPLAY, or use --headless";

// Kept behind a pointer so that window.h need not include the renderer's header.
struct VideoModule::Impl {
  gl::Renderer renderer;
};

// Each step that fails before the module exists undoes the earlier ones by hand; once the module
// holds the window and context, returning early lets its destructor do it.
std::unique_ptr<VideoModule> VideoModule::create(const VideoConfig& cfg, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<VideoModule> {
    if (error) *error = why;
    return nullptr;
  };
  prepareGlDriver();
  // SDL picks its driver while the video subsystem starts, so the hint has to come before that.
  if (cfg.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(cfg.needDisplay ? std::string(kNoDisplay) : std::string("SDL video: ") + SDL_GetError());
  if (const std::string driver = SDL_GetCurrentVideoDriver(); cfg.needDisplay && (driver == "offscreen" || driver == "dummy")) {
    // No display could be opened and SDL fell back to a driver that shows nothing: a game nobody
    // can see, running until killed.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(kNoDisplay);
  }
  // SDL reads these attributes when it creates the window and context; set later, they would not
  // affect this one.
  setContextAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Full screen is set once the window exists (how depends on the window manager): shown after.
  if (cfg.hidden || cfg.fullscreen) flags |= SDL_WINDOW_HIDDEN;
  int w = std::max(1, cfg.width), h = std::max(1, cfg.height);
  if (SDL_DisplayMode mode; cfg.fitDesktop && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    std::tie(w, h) = defaultWindowSize(mode.w, mode.h);
  SDL_Window* win = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win) {
    // The reason is copied before the cleanup, whose own SDL calls could replace the error text.
    std::string why = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    std::string why = std::string("no ") + kContextName + " context: " + SDL_GetError();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  std::unique_ptr<VideoModule> m(new VideoModule());
  m->window_ = win;
  m->context_ = ctx;
  // Asks which driver is really running instead of trusting cfg.offscreen, so a fallback to the
  // offscreen driver gets the fence pacing in endFrame too.
  m->offscreen_ = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
  m->coverScreen_ = !m->offscreen_ && x11WithoutWindowManager(win);
  if (m->coverScreen_) log::info("video: no window manager; full screen is a borderless window over the screen");
  if (cfg.fullscreen) m->setFullscreen(true);
  if (cfg.fullscreen && !cfg.hidden) SDL_ShowWindow(win);
  m->atExitShot_ = cfg.screenshotAtExit;
  // Vsync paces the frames; the offscreen driver has none and ignores the request.
  SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
  // Drawable pixels, not window units: with high DPI at a scale of 2, an 800 x 480 window has a
  // 1600 x 960 drawable. Read after the full screen switch, which may have changed the size.
  SDL_GL_GetDrawableSize(win, &m->width_, &m->height_);
  device::setScreenSize(m->width_, m->height_);
  m->impl_ = std::make_unique<Impl>();
  if (!m->impl_->renderer.init()) return fail("the renderer could not be set up (see the log)");
  log::info(std::string("video: ") + SDL_GetCurrentVideoDriver() + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " + std::to_string(m->width_) + "x" +
            std::to_string(m->height_));
  return m;
}

VideoModule::~VideoModule() {
  // Deleting a fence is a GL call, so it too must come before the context goes.
  if (lastFence_) glDeleteSync(static_cast<GLsync>(lastFence_));
  impl_.reset();  // GL objects go while the context is still current
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void VideoModule::addEventListener(std::function<void(const void*)> fn) { listeners_.push_back(std::move(fn)); }

void VideoModule::setFullscreen(bool on) {
  // Ignoring a repeated request also protects windowed_: a second "on" would otherwise save the
  // full screen rectangle as the one to return to.
  if (!window_ || on == fullscreen_) return;
  if (coverScreen_) {
    // Nothing to ask: move and size the window ourselves, and put it back as it was.
    if (on) {
      SDL_Rect r;
      // SDL gives a negative index when it cannot tell the window's display; display 0 is used
      // then.
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &r) != 0) {
        log::warning(std::string("video: cannot switch full screen: ") + SDL_GetError());
        return;
      }
      // Saved only once the display's bounds are known, so a failed switch leaves both the window
      // and fullscreen_ as they were.
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, r.x, r.y);
      SDL_SetWindowSize(window_, r.w, r.h);
    } else {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    fullscreen_ = on;
    return;
  }
  // The desktop kind of full screen keeps the display's resolution. The flag follows only a switch
  // that SDL accepted.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  else log::warning(std::string("video: cannot switch full screen: ") + SDL_GetError());
}

std::pair<int, int> defaultWindowSize(int desktopWidth, int desktopHeight) {
  // The tightest of the three limits wins, and one scale for both sides keeps 16:9. A 1366 x 768
  // desktop gives 0.80 by width and 0.8 by height, so 1024 x 576; 1920 x 1080 gives 1.125 for
  // both, capped at 1, so 1280 x 720. The floor of 64 guards against tiny or zero desktop sizes.
  const double scale = std::min({1.0, 0.75 * desktopWidth / 1280.0, 0.75 * desktopHeight / 720.0});
  return {std::max(64, int(1280 * scale)), std::max(64, int(720 * scale))};
}

bool VideoModule::shown() const {
  return window_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

void VideoModule::setVsync(bool on) {
  if (!window_ || offscreen_) return;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) log::warning(std::string("video: cannot change vsync: ") + SDL_GetError());
}

void VideoModule::requestScreenshot(std::string path, bool byPlayer) { shots_.emplace_back(std::move(path), byPlayer); }

void VideoModule::handleEvent(Engine& e, const void* p) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(p);
  switch (ev.type) {
    case SDL_QUIT: e.requestQuit(0); break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        device::setScreenSize(width_, height_);
      }
      break;
    case SDL_KEYDOWN:
      // A held key sends repeats, which would save a shot for each or flip the debug lines back
      // and forth.
      if (ev.key.repeat) break;
      // F11 and Alt+Enter reach the device module as keys, which switches and stores the mode.
      if (ev.key.keysym.sym == SDLK_F12) {
        std::string why;
        if (std::filesystem::path file = shots::nextShotPath(&why); !file.empty()) {
          requestScreenshot(file.string(), true);
        } else {
          log::warning("screenshot: " + why);
          device::showNotice("Screenshot not saved: " + why);
        }
      } else if (ev.key.keysym.sym == SDLK_F3) {
        debug::setEnabled(!debug::enabled());
      }
      break;
    default: break;
  }
}

void VideoModule::beginFrame(Engine& e) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    handleEvent(e, &ev);
    // Listeners run after handleEvent, so a resize is already in width_ and height_. The pointer
    // is good only during the call, as ev is reused, and a listener must not add another here: the
    // vector could reallocate under the loop.
    for (auto& fn : listeners_) fn(&ev);
  }
}

void VideoModule::render(Engine&) {
  impl_->renderer.drawScene(width_, height_);
  // Tells endFrame that the scene is already there; without a render call, endFrame draws it
  // itself.
  drewScene_ = true;
}

void VideoModule::submit2D(const DrawList2D& list) {
  // Assigning into an emptied slot reuses its memory; the vector grows only when a frame submits
  // more lists than it has slots.
  if (overlayUsed_ < overlay_.size()) overlay_[overlayUsed_] = list;
  else overlay_.push_back(list);
  ++overlayUsed_;
}

void VideoModule::drawFrame() {
  impl_->renderer.drawScene(width_, height_);
  impl_->renderer.drawOverlay(lastOverlay_, width_, height_);
}

bool VideoModule::saveShot(const std::string& path, const Image& im) {
  std::string why;
  // Said on screen too: a player pressing F12 does not read the log.
  if (shots::writePng(path, im, &why)) {
    log::info("screenshot: " + path);
    device::showNotice("Screenshot saved: " + path);
    return true;
  }
  log::error("screenshot " + path + ": " + why);
  device::showNotice("Screenshot not saved: " + why);
  return false;
}

void VideoModule::endFrame(Engine&) {
  if (!drewScene_) impl_->renderer.drawScene(width_, height_);
  drewScene_ = false;
  // The whole vector is passed, not just overlayUsed_ lists: slots unused this frame were cleared
  // earlier and add nothing.
  impl_->renderer.drawOverlay(overlay_, width_, height_);
  const gl::FrameStats& s = impl_->renderer.stats();
  // Filled by position, so the order must match the fields of VideoStats.
  stats_ = {s.drawCalls, s.instances, s.culled, s.particles, s.triangles, s.vertices, s.skyCells, s.props};
  if (!shots_.empty()) {
    // Read before the swap, after which the back buffer's contents are undefined. One readback
    // serves every shot queued for this frame.
    Image im = impl_->renderer.readPixels(width_, height_);
    for (const auto& [path, byPlayer] : shots_)
      if (!saveShot(path, im) && !byPlayer) shotFailed_ = true;
    shots_.clear();
  }
  // This frame's lists become the last ones, for drawFrame; the older set is then emptied for the
  // next frame.
  lastOverlay_.swap(overlay_);
  for (DrawList2D& l : overlay_) l.clear();
  overlayUsed_ = 0;
  debug::prune();
  // An offscreen surface is never shown, so swapping neither flushes nor paces: without this,
  // llvmpipe keeps queueing frames (memory grows) and a benchmark counts frames never drawn.
  // Waiting for the previous frame keeps one frame in flight, as a display's swap chain would.
  if (!presentedOnce_) {
    presentedOnce_ = true;
    // Waits until the first frame is really drawn, so the time logged below covers the drawing and
    // not just the queueing of commands.
    glFinish();
    double ms = msSinceLaunch();
    if (ms >= 0) log::info("video: first frame " + std::to_string(int(ms + 0.5)) + " ms after launch");
  }
  if (offscreen_) {
    if (lastFence_) {
      GLsync f = static_cast<GLsync>(lastFence_);
      // Waits at most 5 seconds (the limit is in nanoseconds), then goes on whatever the result,
      // so a stuck driver cannot hang the run here.
      glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, 5000000000ull);
      glDeleteSync(f);
    }
    lastFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
  }
  SDL_GL_SwapWindow(window_);
}

Image VideoModule::renderToImage() {
  drawFrame();
  return impl_->renderer.readPixels(width_, height_);
}

void VideoModule::atExit(Engine& e) {
  // The last frame has been presented; draw it again unchanged to read it back.
  if (!atExitShot_.empty() && !saveShot(atExitShot_, renderToImage())) shotFailed_ = true;
  // An exit code that already reports another failure is kept.
  if (shotFailed_ && e.quitCode() == 0) e.requestQuit(1);
}

void VideoModule::dump(nlohmann::json& j) const {
  j["width"] = width_;
  j["height"] = height_;
  j["fullscreen"] = fullscreen_;
  j["drawCalls"] = stats_.drawCalls;
  j["instances"] = stats_.instances;
  j["particles"] = stats_.particles;
  j["triangles"] = stats_.triangles;
  j["vertices"] = stats_.vertices;
  j["debugDraw"] = debug::enabled();
}

void registerVideoCommands() {
  ScriptCommands& c = ScriptCommands::instance();
  c.add("screenshot", [](const std::vector<std::string>& args, const std::string&) -> ScriptAction {
    if (args.size() != 1) throw ScriptError("usage: screenshot <file.png>");
    std::string path = args[0];
    // The arguments are checked before the action is made; the action copies the path, since args
    // is only a reference. byPlayer stays false, so a failed write here changes the exit code.
    return [path](Engine&) {
      if (VideoModule* v = service<VideoModule>()) v->requestScreenshot(path);
      else log::error("screenshot " + path + ": no renderer in this run");
    };
  });
  c.add("debugdraw", [](const std::vector<std::string>& args, const std::string&) -> ScriptAction {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) throw ScriptError("usage: debugdraw on|off");
    bool on = args[0] == "on";
    return [on](Engine&) { debug::setEnabled(on); };
  });
}

}  // namespace sf
