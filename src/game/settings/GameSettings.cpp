#include "game/settings/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "game/settings/KeyBindings.h"
#include "platform/audio.h"
#include "platform/codec.h"
#include "platform/device.h"
#include "platform/engine.h"

using namespace sf;
namespace fs = std::filesystem;

namespace {

// The settings of the running engine: a test or a run starts from the defaults, not from what the
// last one opened or changed.
struct Store {
  GameSettings settings;
  GameSettings file;  // the file as this copy last read or wrote it: what "changed here" is measured from
  std::string path;
  std::optional<GameSettings::Quality> runQuality;
  bool runFps = false;
  uint64_t version = 0;
  bool saveFailing = false;
};
Store& store() { return sf::engineState<Store>(); }

const char* const kQuality[] = {"low", "medium", "high"};
const char* const kTouch[] = {"auto", "always", "never"};
const char* const kHudSize[] = {"small", "medium", "large"};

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
const char* GameSettings::hudSizeName(HudSize h) { return kHudSize[int(h)]; }

float GameSettings::hudFactor(HudSize h) {
  // Small suits a large monitor seen from near; large a small screen or a sofa.
  switch (h) {
    case HudSize::Small: return 0.75f;
    case HudSize::Large: return 1.3f;
    case HudSize::Medium: break;
  }
  return 1;
}

namespace settings {

GameSettings& current() { return store().settings; }
const std::string& path() { return store().path; }

std::string defaultPath() {
  std::string base = folders::xdg("XDG_CONFIG_HOME", ".config");
  if (base.empty()) return {};
  return (fs::path(base) / "skyfang" / "settings.json").string();
}

Json toJson(const GameSettings& s) {
  Json keys = Json::object();
  for (const auto& [action, key] : s.keys) keys[action] = keyName(key);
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
              {"fpsCounter", s.fpsCounter},
              {"hudSize", GameSettings::hudSizeName(s.hudSize)},
              {"pauseOnFocusLoss", s.pauseOnFocusLoss},
              {"touchControls", GameSettings::touchControlsName(s.touchControls)},
              {"keys", keys},
              {"buttons", buttons(s.buttons)},
              {"secondButtons", buttons(s.secondButtons)}};
}

GameSettings fromJson(const Json& j, std::vector<std::string>& problems) {
  GameSettings s;
  if (!j.is_object()) {
    problems.push_back("is not a JSON object");
    return s;
  }
  auto bad = [&](const std::string& key, const char* want) {
    problems.push_back("key '" + key + "': expected " + want + ", got " + j[key].dump());
  };
  auto number = [&](const char* key, float lo, float hi, float& out) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      bad(key, (std::to_string(lo).substr(0, 4) + ".." + std::to_string(hi).substr(0, 4)).c_str());
      return;
    }
    out = v.get<float>();
  };
  auto integer = [&](const char* key, int lo, int hi, int& out) {
    if (!j.contains(key)) return;
    const Json& v = j[key];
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
  flag("fpsCounter", s.fpsCounter);
  if (j.contains("hudSize") && !enumFrom(j["hudSize"], kHudSize, s.hudSize)) bad("hudSize", "\"small\", \"medium\" or \"large\"");
  flag("pauseOnFocusLoss", s.pauseOnFocusLoss);
  if (j.contains("touchControls") && !enumFrom(j["touchControls"], kTouch, s.touchControls))
    bad("touchControls", "\"auto\", \"always\" or \"never\"");
  if (j.contains("keys")) {
    if (!j["keys"].is_object()) {
      bad("keys", "an object of action names and key names");
    } else {
      for (const auto& [action, v] : j["keys"].items()) {
        Key k = v.is_string() ? keyFromName(v.get<std::string>()) : Key::None;
        if (!bindings::isAction(action)) problems.push_back("key 'keys." + action + "': no such action");
        else if (k == Key::None) problems.push_back("key 'keys." + action + "': expected a key name, got " + v.dump());
        else s.keys[action] = k;
      }
    }
  }
  for (auto [key, binds] : {std::pair{"buttons", &s.buttons}, std::pair{"secondButtons", &s.secondButtons}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_object()) {
      bad(key, "an object of action names and gamepad button names");
      continue;
    }
    for (const auto& [action, v] : j[key].items()) {
      PadButton b;
      if (!bindings::isAction(action)) problems.push_back(std::string("key '") + key + "." + action + "': no such action");
      else if (v == "None") (*binds)[action] = PadButton::Count;
      else if (v.is_string() && padButtonFromName(v.get<std::string>(), b)) (*binds)[action] = b;
      else problems.push_back(std::string("key '") + key + "." + action + "': expected a gamepad button name, got " + v.dump());
    }
  }
  bindings::check(s, problems);
  return s;
}

void setRunQuality(std::optional<GameSettings::Quality> q) { store().runQuality = q; }
void setRunFpsCounter(bool on) { store().runFps = on; }
bool fpsCounterShown() { return store().runFps || store().settings.fpsCounter; }
float hudFactor() { return GameSettings::hudFactor(store().settings.hudSize); }

namespace {
constexpr size_t kMaxBytes = 1 << 20;  // a settings file is a few hundred bytes; one far larger is not ours

// Parses a settings file's text; why it is not a settings file (empty when it is).
std::string parse(const std::string& text, Json& j) {
  if (sf::jsonNestingDepth(text) > sf::kMaxJsonDepth) return "is not a settings file (nested too deeply)";
  j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "is not a settings file (not a JSON object)";
  return {};
}

// Reads the file: `unreadable` when it failed for a reason outside its content, `absent` when there
// is none; otherwise why its content is not a settings file (empty: `j` holds it, null when empty).
std::string readFile(const std::string& p, Json& j, bool& unreadable, bool& absent) {
  unreadable = absent = false;
  j = nullptr;
  prefs::FileRead r = prefs::readFile(p, kMaxBytes);
  switch (r.status) {
    case prefs::FileRead::Status::Absent: absent = true; return {};
    case prefs::FileRead::Status::Failed: unreadable = true; return "cannot be read (" + r.error + ")";
    case prefs::FileRead::Status::TooLarge: return "is not a settings file (larger than 1 MB)";
    case prefs::FileRead::Status::Read: break;
  }
  if (r.text.empty()) return {};  // nothing in it to keep
  return parse(r.text, j);
}

// The settings a file's JSON gives, each value the game refuses taken as its default; with `said`
// one warning per refusal.
GameSettings settingsOf(const Json& j, bool said) {
  if (j.is_null()) return {};
  std::vector<std::string> problems;
  GameSettings s = fromJson(j, problems);
  if (said)
    for (const std::string& why : problems) log::warning("settings " + store().path + ": " + why + "; that setting keeps its default");
  return s;
}

// The file's settings with this copy's own changes (those since it last read or wrote the file) on
// top: each setting apart, each action's binding apart.
GameSettings merged(const GameSettings& base, const GameSettings& mine, const GameSettings& file) {
  const Json b = toJson(base), m = toJson(mine);
  Json out = toJson(file);
  for (const auto& [key, value] : m.items()) {
    if (value.is_object()) {
      const Json& was = b[key];
      for (const auto& [action, v] : value.items())
        if (!was.contains(action) || was[action] != v) out[key][action] = v;
      for (const auto& [action, v] : was.items())
        if (!value.contains(action)) out[key].erase(action);  // set back to its default here
    } else if (b[key] != value) {
      out[key] = value;
    }
  }
  std::vector<std::string> problems;
  GameSettings s = fromJson(out, problems);
  // Bindings put together from two copies may give one key to two actions: this copy's set, as
  // its KEYS screen made it, is whole and consistent, so it wins as a whole.
  if (!problems.empty()) {
    s.keys = mine.keys;
    s.buttons = mine.buttons;
    s.secondButtons = mine.secondButtons;
  }
  return s;
}
}  // namespace

std::string checkNamedFile(const std::string& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) return {};
  if (fs::is_directory(st)) return "is a folder, not a settings file";
  if (!fs::is_regular_file(st)) return "is not a regular file";
  Json j;
  bool unreadable = false, absent = false;
  return readFile(p, j, unreadable, absent);
}

void open(const std::string& p) {
  ++store().version;
  store().settings = store().file = {};
  store().path = p;
  store().saveFailing = false;
  if (p.empty()) return;
  const std::string target = prefs::resolveLinks(p);
  std::error_code ec;
  fs::file_status st = fs::status(target, ec);
  prefs::removeKilledWrites(target);  // what a kill cut short, as the next write would
  if (ec && ec != std::errc::no_such_file_or_directory) {
    log::error("settings " + p + " cannot be reached (" + ec.message() +
               "); it is left as it is, using the defaults and storing nothing this run");
    store().path.clear();
    return;
  }
  if (!fs::exists(st)) return;  // first launch: the defaults, written on the first change
  if (!fs::is_regular_file(st)) {
    log::error("settings " + p + " is not a regular file; using the defaults and storing nothing this run");
    store().path.clear();
    return;
  }
  Json j;
  bool unreadable = false, absent = false;
  if (std::string why = readFile(target, j, unreadable, absent); !why.empty()) {
    if (unreadable) {
      // Not its content's fault: it stays where it is, untouched.
      log::error("settings " + p + " " + why + "; it is left as it is, using the defaults and storing nothing this run");
      store().path.clear();
      return;
    }
    std::string err;
    const std::string aside = prefs::moveAside(target, &err);
    if (aside.empty()) {
      log::error("settings " + p + " " + why + " and cannot be moved aside (" + err +
                 "); using the defaults and storing nothing this run");
      store().path.clear();
    } else {
      log::error("settings " + p + " " + why + "; moved aside to " + aside + ", using the defaults");
    }
    return;
  }
  store().settings = store().file = settingsOf(j, true);
}

void refresh() {
  if (store().path.empty()) return;
  Json j;
  bool unreadable = false, absent = false;
  // Writes are atomic renames: without the lock this sees the old file or the new one.
  if (!readFile(prefs::resolveLinks(store().path), j, unreadable, absent).empty() || absent) return;
  GameSettings file = settingsOf(j, false);
  GameSettings now = merged(store().file, store().settings, file);
  store().file = file;
  if (now == store().settings) return;
  store().settings = now;
  ++store().version;
  apply();
}

void save() {
  if (store().path.empty()) return;
  const std::string target = prefs::resolveLinks(store().path);
  std::string why;
  bool wrote = false;
  prefs::withFileLock(target, [&] {
    Json j;
    bool unreadable = false, absent = false;
    std::string problem = readFile(target, j, unreadable, absent);
    if (unreadable) {
      why = problem + "; it is left as it is";
      return;
    }
    if (!problem.empty()) {
      // Made bad by something else since it was read: rescued before ours is written.
      std::string err;
      const std::string aside = prefs::moveAside(target, &err);
      if (aside.empty()) {
        why = problem + " and cannot be moved aside (" + err + ")";
        return;
      }
      log::error("settings " + store().path + " " + problem + "; moved aside to " + aside);
      j = nullptr;
    }
    // No file (removed meanwhile): this copy's settings are all there is.
    const GameSettings result = absent ? store().settings : merged(store().file, store().settings, settingsOf(j, false));
    if (!prefs::writeFileAtomically(target, toJson(result).dump(2) + "\n", &why)) return;
    {
      // What this copy changed, as stored (debug): the kill trials check the file holds each one.
      const Json before = toJson(store().file), mine = toJson(store().settings), out = toJson(result);
      Json changed = Json::object();
      for (const auto& [key, v] : mine.items())
        if (before[key] != v) changed[key] = out[key];
      log::debug("settings " + store().path + ": stored " + changed.dump());
    }
    if (!(result == store().settings)) ++store().version;
    store().settings = store().file = result;
    wrote = true;
  });
  if (wrote) {
    store().saveFailing = false;
    return;
  }
  // One line until a write goes through again (a full disk would say it at every change).
  if (!store().saveFailing) log::error("settings " + store().path + ": " + why + "; the changes are kept for this run only");
  store().saveFailing = true;
}

void apply(bool window) {
  const GameSettings& s = store().settings;
  audio::setGroupVolumes(float(s.musicVolume) / 100.0f, float(s.effectsVolume) / 100.0f);
  render::setQuality(GameSettings::renderQuality(store().runQuality.value_or(s.quality)));
  if (window) device::setWindowMode(s.fullscreen, s.vsync);
}

void changed(bool window) {
  ++store().version;
  save();
  apply(window);
}

void windowModeToggled(bool fullscreen) {
  if (store().settings.fullscreen == fullscreen) return;
  store().settings.fullscreen = fullscreen;
  ++store().version;
  save();
}

uint64_t version() { return store().version; }

bool touchControlsShown() {
  switch (store().settings.touchControls) {
    case GameSettings::TouchControls::Always: return true;
    case GameSettings::TouchControls::Never: return false;
    case GameSettings::TouchControls::Auto: break;
  }
  return input::touchScreen();
}

}  // namespace settings
