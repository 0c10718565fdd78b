// Device services and the advertising record behind platform/device.h and platform/ads.h. A desktop
// backend supplies the opener, the clipboard and the route check; without one (headless runs) the
// module only records.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/module.h"

namespace sf {

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  /// Hands an address that passed checkWebAddress() to the desktop's opener.
  virtual bool openUrl(const std::string& url) = 0;
  virtual void setClipboard(const std::string& text) = 0;
  /// True when the machine has a route out.
  virtual bool hasRouteOut() = 0;
  /// Called once per frame (reap finished openers and the like).
  virtual void poll() {}
  /// False where the program cannot end itself (a browser tab: only the player closes it).
  virtual bool canQuit() const { return true; }
};

/// Empty when `url` is an http or https address that may be opened; else why it is refused.
std::string checkWebAddress(std::string_view url);

class DeviceModule : public EngineModule {
 public:
  explicit DeviceModule(bool headless = true);
  ~DeviceModule() override;
  DeviceModule(const DeviceModule&) = delete;
  DeviceModule& operator=(const DeviceModule&) = delete;
  static DeviceModule* current();

  const char* moduleName() const override { return "device"; }
  void beginFrame(Engine& e) override;
  /// F11 and Alt+Enter switch full screen and back (read here, after the script's keys are in).
  void endFrame(Engine& e) override;
  void dump(nlohmann::json& out) const override;

  void setDesktop(std::unique_ptr<DesktopServices> d) { desktop_ = std::move(d); }
  DesktopServices* desktop() { return desktop_.get(); }

  // --- platform/device.h ---
  void setBusy(bool on) { busy_ = on; }
  bool busy() const { return busy_; }
  bool openUrl(std::string_view url);
  bool internetReachable();
  /// Fixes the answer (the `reachable` command); nullopt asks the machine again.
  void setReachableOverride(std::optional<bool> v) { reachableOverride_ = v; }
  void shareText(std::string_view subject, std::string_view text);
  /// Focus lost or gained: recorded, and "onFocusChanged" is called on components that have it.
  void setFocus(bool focused);
  bool hasFocus() const { return focus_; }
  void setOrientation(ScreenOrientation o) { orientation_ = o; }
  /// Recorded, and handed to the window when there is one (setWindowModeHandler).
  void setWindowMode(bool fullscreen, bool vsync);
  void setWindowModeHandler(std::function<void(bool fullscreen, bool vsync)> fn) { windowMode_ = std::move(fn); }
  /// The mode the run starts in, without asking the window for it.
  void noteWindowMode(bool fullscreen, bool vsync) {
    fullscreen_ = fullscreen;
    vsync_ = vsync;
  }
  bool fullscreen() const { return fullscreen_; }
  /// Switches full screen or back, as F11 does, and tells `toggled` (the game stores it).
  void toggleFullscreen();
  void setFullscreenToggled(std::function<void(bool fullscreen)> fn) { toggled_ = std::move(fn); }
  /// Called when the window gets the focus back (after the stored preferences have been read
  /// again): another copy of the game may have changed the files meanwhile.
  void setFocusGained(std::function<void()> fn) { focusGained_ = std::move(fn); }
  ScreenOrientation orientation() const { return orientation_; }

  /// The notice to draw now ("Copied to clipboard"), or empty.
  std::string notice() const;
  void showNotice(std::string_view text, double seconds);
  const std::vector<std::string>& openedUrls() const { return opened_; }
  const std::string& clipboard() const { return clipboard_; }

  // --- adverts ---
  void adCall(const char* what);
  bool bannerVisible() const { return banner_; }
  int fullScreenRequests() const { return fullScreen_; }

 private:
  bool headless_;
  std::unique_ptr<DesktopServices> desktop_;
  bool busy_ = false;
  std::function<void()> focusGained_;
  bool focus_ = true;
  ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
  std::optional<bool> reachableOverride_;
  bool reachableCache_ = true;
  double reachableCheckedAt_ = -1e9;
  std::vector<std::string> opened_, refused_;
  std::string clipboard_;
  std::vector<std::pair<std::string, std::string>> shares_;
  std::string noticeText_;
  double noticeUntil_ = -1;
  int focusChanges_ = 0;
  std::function<void(bool, bool)> windowMode_;
  std::optional<std::pair<bool, bool>> askedWindowMode_;
  bool fullscreen_ = false, vsync_ = true;
  std::function<void(bool)> toggled_;
  bool banner_ = false;
  int bannerShows_ = 0, bannerHides_ = 0, fullScreen_ = 0;
};

}  // namespace sf
