// The player's settings: steering, volumes, window, picture quality, combat cues, touch controls
// and key bindings. Kept in their own file beside (never inside) the progress preferences, and
// applied to the mixer, the renderer and the window when they change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/render.h"

struct GameSettings {
  enum class Quality { Low, Medium, High };
  enum class TouchControls { Auto, Always, Never };
  enum class HudSize { Small, Medium, Large };

  float tiltSensitivity = 1;   // factor on the tilt that steers (keys, stick, device)
  float mouseSensitivity = 1;  // factor on the tilt of a right-button drag
  bool invertPitch = false;
  int tiltRange = 90;          // degrees of tilt that count; more is held there (90: no limit)
  int musicVolume = 100;       // 0..100
  int effectsVolume = 100;     // 0..100
  bool fullscreen = false;
  bool vsync = true;
  Quality quality = Quality::High;
  bool lockTone = true;        // tones while the guided missile locks on and once it has locked
  bool missileWarning = true;  // tone and screen-edge marker while an enemy missile homes on the player
  bool hitMarker = true;       // where a hit came from
  bool enemyArrows = true;     // screen-edge arrows to enemies off screen
  bool fpsCounter = false;     // the frame rate in the top left corner
  HudSize hudSize = HudSize::Medium;  // a factor on the HUD over what the window's size gives it
  bool pauseOnFocusLoss = true;
  TouchControls touchControls = TouchControls::Auto;
  // Rebound inputs by action name; an action not listed keeps its default there. A button of
  // PadButton::Count is none (an action that gave its button away in a trade).
  std::map<std::string, sf::Key, std::less<>> keys;
  std::map<std::string, sf::PadButton, std::less<>> buttons;        // the first gamepad button
  std::map<std::string, sf::PadButton, std::less<>> secondButtons;  // the second

  bool operator==(const GameSettings&) const = default;

  static constexpr float kMinSensitivity = 0.25f, kMaxSensitivity = 2.5f;
  static constexpr int kMinTiltRange = 20, kMaxTiltRange = 90;

  /// The picture settings of a preset.
  static sf::RenderQuality renderQuality(Quality q);
  static const char* qualityName(Quality q);
  static const char* touchControlsName(TouchControls t);
  static const char* hudSizeName(HudSize h);
  /// The factor a HUD size puts on the HUD's screen scale.
  static float hudFactor(HudSize h);
};

namespace settings {
/// The settings in use (defaults until open() reads a file).
GameSettings& current();
/// Reads the settings file at `path` (empty: none, nothing is stored). A file that is not a settings
/// file is moved aside to "<path>.corrupt" (".corrupt.1"... when taken) with one log line and the
/// defaults are used; a file that cannot be read is left alone and nothing is stored; a value of
/// the wrong kind is one warning naming the file and the key, and that setting keeps its default.
void open(const std::string& path);
/// For a file the player named: why it must not be used (a folder, not a settings file), or empty.
/// Such a file is refused and left untouched, never moved aside.
std::string checkNamedFile(const std::string& path);
/// A preset for this run only (the --quality flag): applied in place of the stored one, never stored.
void setRunQuality(std::optional<GameSettings::Quality> q);
/// The frame rate shown for this run whatever the setting says (--bench), never stored.
void setRunFpsCounter(bool on);
/// Whether the frame rate is shown: the setting, or this run's --bench.
bool fpsCounterShown();
/// Writes the current settings atomically (no-op without a file), merged into the file as it is
/// now: only what this copy changed since it last read or wrote it is put in, so another copy of
/// the game running at once keeps its changes.
void save();
/// Takes in what another copy of the game changed in the file (at focus).
void refresh();
/// Where the settings live: $XDG_CONFIG_HOME/skyfang/settings.json (or ~/.config/...); empty
/// without a usable home folder.
std::string defaultPath();
const std::string& path();
/// Hands the volumes to the mixer and the quality to the renderer; with `window` also the window
/// mode and vsync.
void apply(bool window = false);
/// Stores and applies a change the player made.
void changed(bool window = false);
/// The window switched full screen or back through its own keys (F11, Alt+Enter): stored.
void windowModeToggled(bool fullscreen);
/// Counts the changes (opening a file, each change), so a screen that shows them knows to redraw.
uint64_t version();
/// The settings as stored, and read back (for tests and the file).
nlohmann::json toJson(const GameSettings& s);
/// Reads what it can; `problem` gets one line per value it could not take ("key 'x': ...").
GameSettings fromJson(const nlohmann::json& j, std::vector<std::string>& problems);
/// The HUD size's factor in use now (1 for medium).
float hudFactor();
/// Whether the on-screen touch zones are drawn now.
bool touchControlsShown();
}  // namespace settings
