// The SDL2 window with its OpenGL 3.3 context, as an engine module: pumps window events, draws the
// scene in `render`, the 2D overlay and screenshots in `endFrame`, then presents.
// Other backends (input) listen to every SDL event pumped here and may read the SDL window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets.h"
#include "platform/draw2d.h"
#include "platform/module.h"

struct SDL_Window;

namespace sf {

struct VideoConfig {
  int width = 800;            // pixels
  int height = 480;
  bool fullscreen = false;
  bool vsync = true;
  bool offscreen = false;     // SDL's offscreen driver (EGL): no display needed
  bool needDisplay = false;   // refuse a driver that shows nothing (SDL falls back to offscreen)
  bool hidden = false;        // create the window hidden (tests)
  bool fitDesktop = false;    // width and height from defaultWindowSize() of the desktop instead
  std::string title = "Skyfang";
  std::string screenshotAtExit;  // PNG written when the run ends; empty: none

  /// A hidden window on the offscreen driver, not paced by vsync: tests and benchmarks.
  static VideoConfig hiddenOffscreen() {
    VideoConfig c;
    c.offscreen = c.hidden = true;
    c.vsync = false;
    return c;
  }
};

/// A window's size when none is asked for: 1280 x 720, or 75% of a desktop too small for that
/// (the same shape, whole pixels).
std::pair<int, int> defaultWindowSize(int desktopWidth, int desktopHeight);

/// The reason VideoModule::create gives when `needDisplay` is set and no display could be opened.
extern const char* const kNoDisplay;

/// The SDL video drivers a window may use here: those of the displays the environment names
/// ("x11", "wayland" or both) on the desktop, the page's canvas in the browser; empty: no display.
std::string displayDrivers();

struct VideoStats {
  int drawCalls = 0;
  int instances = 0;
  int culled = 0;
  int particles = 0;
  long triangles = 0;
  long vertices = 0;
  int skyCells = 0;
  int props = 0;  // scattered props among the instances
};

class VideoModule : public EngineModule, public Overlay2D {
 public:
  /// Opens the window and the GL context; null, with the reason in *error, when that fails.
  static std::unique_ptr<VideoModule> create(const VideoConfig& cfg, std::string* error = nullptr);
  ~VideoModule() override;

  const char* moduleName() const override { return "video"; }
  void beginFrame(Engine& e) override;
  void render(Engine& e) override;
  void endFrame(Engine& e) override;
  void atExit(Engine& e) override;
  void dump(nlohmann::json& j) const override;

  // Overlay2D
  void submit2D(const DrawList2D& list) override;
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }

  /// Every SDL event pumped by the window reaches `fn` (as a const SDL_Event*), in order.
  void addEventListener(std::function<void(const void* sdlEvent)> fn);
  SDL_Window* sdlWindow() const { return window_; }

  void setFullscreen(bool on);
  /// False while the window is minimised or hidden.
  bool shown() const;
  bool fullscreen() const { return fullscreen_; }
  /// Frames wait for the display (no effect on the offscreen driver, which is never paced by it).
  void setVsync(bool on);
  /// Writes a PNG of this frame (scene and overlay) at its end. A shot a run asked for (a script's,
  /// not the player's F12) that cannot be written makes the run's exit code 1.
  void requestScreenshot(std::string path, bool byPlayer = false);
  /// Draws the current state again (scene and last overlay) and reads it back, rows top to bottom.
  Image renderToImage();
  const VideoStats& stats() const { return stats_; }

 private:
  VideoModule() = default;
  void drawFrame();
  bool saveShot(const std::string& path, const Image& im);
  void handleEvent(Engine& e, const void* ev);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool fullscreen_ = false;
  bool offscreen_ = false;
  bool coverScreen_ = false;  // X11 with no window manager: full screen by hand
  struct { int x = 0, y = 0, w = 0, h = 0; } windowed_;  // the window before it covered the screen
  void* lastFence_ = nullptr;  // GLsync of the previous frame (offscreen pacing)
  std::vector<std::function<void(const void*)>> listeners_;
  // The lists of this frame and the last; emptied, not freed, between frames (so they keep their memory).
  std::vector<DrawList2D> overlay_, lastOverlay_;
  size_t overlayUsed_ = 0;
  std::vector<std::pair<std::string, bool>> shots_;  // path, asked for by the player
  std::string atExitShot_;
  bool shotFailed_ = false;  // a shot the run asked for was not written
  VideoStats stats_;
  bool drewScene_ = false;
  bool presentedOnce_ = false;
};

/// Registers the `screenshot <file>` and `debugdraw on|off` scenario commands.
void registerVideoCommands();

}  // namespace sf
