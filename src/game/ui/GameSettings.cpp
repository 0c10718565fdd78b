/*
 * Holds one set of player settings for the whole program, moves it to and from a JSON file and
 * hands it to the mixer, the renderer and the window. open() starts from the defaults and takes
 * over what the file gives; it applies nothing itself, so apply() has to follow. After that a
 * caller edits current() in place and calls changed(), which counts the change, saves it and
 * applies it. An empty gPath means that nothing is stored, and open() empties it when the file
 * there must not be overwritten.
 */
#include "game/ui/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/ui/KeyBindings.h"
#include "platform/audio.h"
#include "platform/codec.h"
#include "platform/device.h"
#include "platform/engine.h"

using namespace sf;
namespace fs = std::filesystem;

namespace {

GameSettings gSettings;
std::string gPath;
std::optional<GameSettings::Quality> gRunQuality;
// Only grows, even when open() starts over, so a screen comparing it with a remembered number
// cannot take new settings for old ones.
uint64_t gVersion = 0;
bool gSaveFailing = false;

// Indexed by the enum's value, so the order must match the declarations in GameSettings: "medium"
// is index 1, as is Quality::Medium. A reordered enum would change what existing files mean.
const char* const kQuality[] = {"low", "medium", "high"};
const char* const kTouch[] = {"auto", "always", "never"};

// Matches the exact spelling, so "High" is refused. On false `out` is untouched, which is how a
// bad value leaves the default in place.
template <class E, size_t N>
bool enumFrom(const Json& v, const char* const (&names)[N], E& out) {
  if (!v.is_string()) return false;
  for (size_t i = 0; i < N; ++i)
    if (v.get<std::string>() == names[i]) {
      out = E(i);
      return true;
    }
  return false;
}

}  // namespace

// High takes RenderQuality's own defaults; Medium leaves just the last member at its default.
RenderQuality GameSettings::renderQuality(Quality q) {
  switch (q) {
    case Quality::Low: return {0.35f, 0.3f, 0.55f, false, 0.5f, false};
    case Quality::Medium: return {0.6f, 0.6f, 0.8f, true, 1.0f};
    case Quality::High: break;
  }
  return {};
}

const char* GameSettings::qualityName(Quality q) { return kQuality[int(q)]; }
const char* GameSettings::touchControlsName(TouchControls t) { return kTouch[int(t)]; }

namespace settings {

GameSettings& current() { return gSettings; }
const std::string& path() { return gPath; }

// A variable that is set but empty counts as unset. HOME=/home/x alone gives
// /home/x/.config/skyfang/settings.json; with neither variable the path is relative to the working
// directory.
std::string defaultPath() {
  fs::path base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".config";
  else base = ".";
  return (base / "skyfang" / "settings.json").string();
}

Json toJson(const GameSettings& s) {
  Json keys = Json::object();
  for (const auto& [action, key] : s.keys) keys[action] = keyName(key);
  // PadButton::Count stands for no button and is written as "None", the word fromJson() looks for.
  // Leaving the entry out would bring the default button back on the next read.
  auto buttons = [](const std::map<std::string, PadButton, std::less<>>& binds) {
    Json j = Json::object();
    for (const auto& [action, b] : binds) j[action] = b == PadButton::Count ? "None" : padButtonName(b);
    return j;
  };
  return Json{{"tiltSensitivity", s.tiltSensitivity},
              {"mouseSensitivity", s.mouseSensitivity},
              {"invertPitch", s.invertPitch},
              {"tiltRange", s.tiltRange},
              {"musicVolume", s.musicVolume},
              {"effectsVolume", s.effectsVolume},
              {"fullscreen", s.fullscreen},
              {"vsync", s.vsync},
              {"quality", GameSettings::qualityName(s.quality)},
              {"lockTone", s.lockTone},
              {"missileWarning", s.missileWarning},
              {"hitMarker", s.hitMarker},
              {"enemyArrows", s.enemyArrows},
              {"pauseOnFocusLoss", s.pauseOnFocusLoss},
              {"touchControls", GameSettings::touchControlsName(s.touchControls)},
              {"keys", keys},
              {"buttons", buttons(s.buttons)},
              {"secondButtons", buttons(s.secondButtons)}};
}

// Starts from the defaults and replaces them value by value, so an absent key or a refused value
// costs only that one setting. Top-level keys it does not look up are ignored without a message.
GameSettings fromJson(const Json& j, std::vector<std::string>& problems) {
  GameSettings s;
  if (!j.is_object()) {
    problems.push_back("is not a JSON object");
    return s;
  }
  // Call this only for a key that is present: operator[] on a const JSON object must not be given
  // a missing one.
  auto bad = [&](const std::string& key, const char* want) {
    problems.push_back("key '" + key + "': expected " + want + ", got " + j[key].dump());
  };
  auto number = [&](const char* key, float lo, float hi, float& out) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
    // The range is checked, ends included, before the value is narrowed to float. The message cuts
    // the bounds to four characters: 0.25 and 2.5 read "0.25..2.50".
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      bad(key, (std::to_string(lo).substr(0, 4) + ".." + std::to_string(hi).substr(0, 4)).c_str());
      return;
    }
    out = v.get<float>();
  };
  auto integer = [&](const char* key, int lo, int hi, int& out) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
    // 80.0 is refused because JSON stores it as a floating-point number. The comparison is in 64
    // bits since 4294967346 cut down to an int would be 50 and pass as a volume.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) {
      bad(key, ("a whole number " + std::to_string(lo) + ".." + std::to_string(hi)).c_str());
      return;
    }
    out = v.get<int>();
  };
  auto flag = [&](const char* key, bool& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_boolean()) return bad(key, "true or false");
    out = j[key].get<bool>();
  };
  number("tiltSensitivity", GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity, s.tiltSensitivity);
  number("mouseSensitivity", GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity, s.mouseSensitivity);
  flag("invertPitch", s.invertPitch);
  integer("tiltRange", GameSettings::kMinTiltRange, GameSettings::kMaxTiltRange, s.tiltRange);
  integer("musicVolume", 0, 100, s.musicVolume);
  integer("effectsVolume", 0, 100, s.effectsVolume);
  flag("fullscreen", s.fullscreen);
  flag("vsync", s.vsync);
  if (j.contains("quality") && !enumFrom(j["quality"], kQuality, s.quality)) bad("quality", "\"low\", \"medium\" or \"high\"");
  flag("lockTone", s.lockTone);
  flag("missileWarning", s.missileWarning);
  flag("hitMarker", s.hitMarker);
  flag("enemyArrows", s.enemyArrows);
  flag("pauseOnFocusLoss", s.pauseOnFocusLoss);
  if (j.contains("touchControls") && !enumFrom(j["touchControls"], kTouch, s.touchControls))
    bad("touchControls", "\"auto\", \"always\" or \"never\"");
  if (j.contains("keys")) {
    if (!j["keys"].is_object()) {
      bad("keys", "an object of action names and key names");
    } else {
      for (const auto& [action, v] : j["keys"].items()) {
        // A value that is not a string becomes Key::None here and so gets the same message as an
        // unknown key name.
        Key k = v.is_string() ? keyFromName(v.get<std::string>()) : Key::None;
        if (!bindings::isAction(action)) problems.push_back("key 'keys." + action + "': no such action");
        else if (k == Key::None) problems.push_back("key 'keys." + action + "': expected a key name, got " + v.dump());
        else s.keys[action] = k;
      }
    }
  }
  // The pairs hold pointers into `s`, so one loop fills both button maps.
  for (auto [key, binds] : {std::pair{"buttons", &s.buttons}, std::pair{"secondButtons", &s.secondButtons}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_object()) {
      bad(key, "an object of action names and gamepad button names");
      continue;
    }
    for (const auto& [action, v] : j[key].items()) {
      PadButton b;
      // "None" is tested before the name lookup and stored as Count: an entry that says no button,
      // unlike a missing entry, which means the default.
      if (!bindings::isAction(action)) problems.push_back(std::string("key '") + key + "." + action + "': no such action");
      else if (v == "None") (*binds)[action] = PadButton::Count;
      else if (v.is_string() && padButtonFromName(v.get<std::string>(), b)) (*binds)[action] = b;
      else problems.push_back(std::string("key '") + key + "." + action + "': expected a gamepad button name, got " + v.dump());
    }
  }
  return s;
}

// Takes effect at the next apply(). The stored quality is not touched, so save() still writes the
// player's own choice.
void setRunQuality(std::optional<GameSettings::Quality> q) { gRunQuality = q; }

namespace {
// The file's JSON, or why it is not a settings file.
std::string readFile(const std::string& p, Json& j) {
  // A settings file is a few hundred bytes; one far larger is not ours, and parsing it would stall.
  std::error_code ec;
  if (auto n = fs::file_size(p, ec); !ec && n > (1u << 20)) return "is not a settings file (larger than 1 MB)";
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  if (!in && !in.eof()) return "cannot be read";
  // Measured on the text, so a file nested too deeply is turned away before a tree is built from
  // it.
  if (sf::jsonNestingDepth(ss.str()) > sf::kMaxJsonDepth) return "is not a settings file (nested too deeply)";
  // With exceptions off, malformed text comes back as a discarded value, tested on the next line.
  j = Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "is not a settings file (not a JSON object)";
  return {};
}
}  // namespace

// A missing or empty file is accepted, as there is nothing in it to lose. The parsed JSON is
// thrown away; open() reads the file again.
std::string checkNamedFile(const std::string& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) return {};
  if (fs::is_directory(st)) return "is a folder, not a settings file";
  if (!fs::is_regular_file(st)) return "is not a regular file";
  if (fs::file_size(p, ec) == 0 && !ec) return {};
  Json j;
  return readFile(p, j);
}

void open(const std::string& p) {
  // The count and the resets come before the first return, so whichever way open() ends, screens
  // redraw and no value of an earlier file survives.
  ++gVersion;
  gSettings = {};
  gPath = p;
  gSaveFailing = false;
  if (p.empty()) return;
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  prefs::removeKilledWrites(p);  // what a kill cut short, as the next write would
  if (!fs::exists(st)) return;  // first launch: the defaults, written on the first change
  if (!fs::is_regular_file(st)) {
    log::error("settings " + p + " is not a regular file; using the defaults and storing nothing this run");
    // Without a path save() does nothing, so a folder or device at `p` is not replaced by a
    // settings file.
    gPath.clear();
    return;
  }
  // Empty text would fail to parse and be moved aside as corrupt. The path is kept, so the next
  // save fills the file.
  if (fs::file_size(p, ec) == 0 && !ec) return;  // nothing in it to keep
  Json j;
  if (std::string why = readFile(p, j); !why.empty()) {
    const std::string aside = p + ".corrupt";
    // Once the bad file is out of the way the path stays set and the next change writes a fresh
    // one. If the move fails the path is cleared, because that write would destroy the contents
    // still lying there.
    fs::rename(p, aside, ec);
    if (ec) {
      log::error("settings " + p + " " + why + " and cannot be moved aside (" + ec.message() +
                 "); using the defaults and storing nothing this run");
      gPath.clear();
    } else {
      log::error("settings " + p + " " + why + "; moved aside to " + aside + ", using the defaults");
    }
    return;
  }
  std::vector<std::string> problems;
  // The file itself is not corrected now; the next save() writes the default over a refused value.
  gSettings = fromJson(j, problems);
  for (const std::string& why : problems) log::warning("settings " + p + ": " + why + "; that setting keeps its default");
}

void save() {
  if (gPath.empty()) return;
  std::string why;
  if (prefs::writeFileAtomically(gPath, toJson(gSettings).dump(2) + "\n", &why)) {
    gSaveFailing = false;
    return;
  }
  // One line until a write goes through again (a full disk would say it at every change).
  if (!gSaveFailing) log::error("settings " + gPath + ": " + why + "; the changes are kept for this run only");
  gSaveFailing = true;
}

void apply(bool window) {
  const GameSettings& s = gSettings;
  // Percent to a factor: 40 becomes 0.4.
  audio::setGroupVolumes(float(s.musicVolume) / 100.0f, float(s.effectsVolume) / 100.0f);
  render::setQuality(GameSettings::renderQuality(gRunQuality.value_or(s.quality)));
  // Window mode is set only on request, so that moving a volume slider, say, does not touch the
  // window.
  if (window) device::setWindowMode(s.fullscreen, s.vsync);
}

// Call it after editing current(). A failed save does not stop apply(), so the change still holds
// for this run.
void changed(bool window) {
  ++gVersion;
  save();
  apply(window);
}

void windowModeToggled(bool fullscreen) {
  // The window has already switched, so nothing is applied here. A report of the mode already
  // stored costs neither a write nor a redraw.
  if (gSettings.fullscreen == fullscreen) return;
  gSettings.fullscreen = fullscreen;
  ++gVersion;
  save();
}

uint64_t version() { return gVersion; }

bool touchControlsShown() {
  switch (gSettings.touchControls) {
    case GameSettings::TouchControls::Always: return true;
    case GameSettings::TouchControls::Never: return false;
    case GameSettings::TouchControls::Auto: break;
  }
  return input::touchScreen();
}

}  // namespace settings
