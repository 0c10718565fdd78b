// Device services: screen size, a busy indicator, web addresses, internet reachability, sharing a
// text, quitting, focus and screen orientation. Headless runs record what would have happened
// (visible in the world dump) and take reachability and focus from the scenario script.
#pragma once

#include <string_view>

namespace sf {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

namespace device {
/// The size of the drawable area in pixels: the window's, or the configured size headless. The
/// game's one screen size (the GUI, world-to-screen and the launchers' aim all use it).
int screenWidth();
int screenHeight();
/// Set by the window on creation and resize, and by the app for headless runs (0 x 0 while a
/// window has no drawable size yet).
void setScreenSize(int width, int height);

/// Shows or hides a spinner drawn over the frame.
void setBusy(bool on);
bool busy();

/// Opens an http or https address with the desktop's opener (spawned with an argument vector, never
/// through a shell). Any other address (file:, javascript:, ...) is refused with one log line.
/// Returns whether it was handed over.
bool openUrl(std::string_view url);

/// True when the machine has a route out (in headless runs: true unless a script says otherwise).
bool internetReachable();

/// Shares a plain-text message: copies it to the clipboard and shows "Copied to clipboard" for a
/// moment. `subject` is kept in the record only.
void shareText(std::string_view subject, std::string_view text);

/// Shows a short line over the frame for `seconds` of real time ("Screenshot saved: ...").
void showNotice(std::string_view text, double seconds = 3);

/// Ends the application at the end of this frame.
void quit();
/// Whether the game may offer to quit (not in a browser tab, which only the player closes).
bool canQuit();

/// Whether the window has the focus. When it changes, every component whose type registers a method
/// "onFocusChanged" (bool: has focus) gets it called; the platform itself changes nothing.
bool hasFocus();

/// Full screen or a window, and whether frames wait for the display (vsync). Recorded (and dumped);
/// a desktop window switches at once.
void setWindowMode(bool fullscreen, bool vsync);

/// Recorded (and dumped); a desktop window keeps its shape.
void setOrientation(ScreenOrientation o);
ScreenOrientation orientation();
}  // namespace device
}  // namespace sf
