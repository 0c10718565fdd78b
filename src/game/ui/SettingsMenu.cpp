#include "game/ui/SettingsMenu.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

#include "game/damage/enemyHealthBar.h"
#include "game/player/Indicator.h"
#include "game/player/PlayerControl.h"
#include "game/player/WeaponLauncher.h"
#include "game/ui/AllGUI.h"
#include "game/ui/CombatCues.h"
#include "game/ui/FramesPerSecond.h"
#include "game/ui/RadarSystem.h"
#include "platform/input.h"
#include "platform/touch.h"

using namespace sf;

namespace {

const char* onOff(bool b) { return b ? "ON" : "OFF"; }

std::string fixed2(float v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  return buf;
}

// Keys and buttons the game keeps for itself: menus, steering, levelling, climbing, the window.
template <class T>
struct Reserved {
  T input;
  const char* use;
};
constexpr Reserved<Key> kReservedKeys[] = {
    {Key::Escape, "pausing and going back"}, {Key::Return, "pressing buttons"}, {Key::Up, "the nose"},
    {Key::Down, "the nose"},                 {Key::Left, "turning"},          {Key::Right, "turning"},
    {Key::A, "turning"},                     {Key::D, "turning"},             {Key::L, "levelling the nose"},
    {Key::E, "climbing"},                    {Key::F3, "debug lines"},        {Key::F11, "full screen"},
    {Key::F12, "screenshots"}};
constexpr Reserved<PadButton> kReservedButtons[] = {
    {PadButton::Start, "pausing"},          {PadButton::East, "going back"},     {PadButton::Back, "the system"},
    {PadButton::Guide, "the system"},       {PadButton::RightStick, "levelling the nose"},
    {PadButton::DpadUp, "moving through menus"}, {PadButton::DpadDown, "moving through menus"},
    {PadButton::DpadLeft, "moving through menus"}, {PadButton::DpadRight, "moving through menus"}};

constexpr PadButton kNoButton = PadButton::Count;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The first key and button each zone had from the scene and the bindings file, by zone name,
// learnt before any rebinding touched them, so "restore defaults" has something to go back to.
std::map<std::string, Key, std::less<>>& defaultKeys() {
  static std::map<std::string, Key, std::less<>> keys;
  return keys;
}
std::map<std::string, PadButton, std::less<>>& defaultButtons() {
  static std::map<std::string, PadButton, std::less<>> buttons;
  return buttons;
}

void learnDefaults(TouchController& c) {
  c.init();
  for (const TouchZone& z : c.zones) {
    if (z.name.empty() || defaultKeys().count(z.name)) continue;
    defaultKeys()[z.name] = z.keys.empty() ? Key::None : z.keys[0];
    defaultButtons()[z.name] = z.buttons.empty() ? kNoButton : z.buttons[0];
  }
}

// The first entry of a zone's list becomes `v` (or goes, for none); the others stay.
template <class T>
void setFirst(std::vector<T>& list, T v, T none) {
  if (list.empty()) {
    if (v != none) list.push_back(v);
  } else if (v == none) {
    list.erase(list.begin());
  } else {
    list[0] = v;
  }
}

// The rebound keys and buttons reach the zones.
void applyKeys(TouchController& c, const GameSettings& s) {
  learnDefaults(c);
  for (TouchZone& z : c.zones) {
    if (!defaultKeys().count(z.name)) continue;
    setFirst(z.keys, SettingsMenu::keyOf(s, z.name), Key::None);
    setFirst(z.buttons, SettingsMenu::buttonOf(s, z.name), kNoButton);
  }
}

template <class T>
T boundTo(const std::map<std::string, T, std::less<>>& binds, const std::map<std::string, T, std::less<>>& defaults,
          std::string_view action, T none) {
  if (auto it = binds.find(action); it != binds.end()) return it->second;
  if (auto it = defaults.find(action); it != defaults.end()) return it->second;
  return none;
}

// Binds `v` to `action`: an action that had it trades with this one; what the game keeps is
// refused; bindings equal to the default are dropped, so the file holds only what was changed.
template <class T, size_t N>
std::string bindIn(std::map<std::string, T, std::less<>>& binds, const std::map<std::string, T, std::less<>>& defaults,
                   std::string_view action, T v, T none, const Reserved<T> (&reserved)[N], const char* (*name)(T),
                   const char* what) {
  for (const Reserved<T>& r : reserved)
    if (r.input == v) return std::string(name(v)) + " is kept for " + r.use + ": choose another " + what;
  const T old = boundTo(binds, defaults, action, none);
  std::string line = upper(action) + ": " + name(v);
  for (std::string_view other : SettingsMenu::kActions) {
    if (other == action || boundTo(binds, defaults, other, none) != v) continue;
    binds[std::string(other)] = old;
    line += "   (" + upper(other) + " now on " + (old == none ? std::string("nothing") : name(old)) + ")";
  }
  binds[std::string(action)] = v;
  for (auto it = binds.begin(); it != binds.end();) {
    auto d = defaults.find(it->first);
    it = d != defaults.end() && d->second == it->second ? binds.erase(it) : std::next(it);
  }
  return line;
}

std::string inputText(Key k, PadButton b) {
  std::string t = k == Key::None ? "-" : keyName(k);
  if (b != kNoButton) t += "  /  " + std::string(padButtonName(b));
  return t;
}

}  // namespace

std::string SettingsMenu::valueText(const GameSettings& s, std::string_view id) {
  if (id == "tiltSensitivity") return fixed2(s.tiltSensitivity);
  if (id == "mouseSensitivity") return fixed2(s.mouseSensitivity);
  if (id == "invertPitch") return onOff(s.invertPitch);
  if (id == "tiltRange") return s.tiltRange >= GameSettings::kMaxTiltRange ? "FULL" : std::to_string(s.tiltRange) + "\u00b0";
  if (id == "touchControls") return upper(GameSettings::touchControlsName(s.touchControls));
  if (id == "pauseOnFocusLoss") return onOff(s.pauseOnFocusLoss);
  if (id == "musicVolume") return std::to_string(s.musicVolume);
  if (id == "effectsVolume") return std::to_string(s.effectsVolume);
  if (id == "fullscreen") return s.fullscreen ? "FULL SCREEN" : "WINDOW";
  if (id == "vsync") return onOff(s.vsync);
  if (id == "quality") return upper(GameSettings::qualityName(s.quality));
  if (id == "lockTone") return onOff(s.lockTone);
  if (id == "missileWarning") return onOff(s.missileWarning);
  if (id == "hitMarker") return onOff(s.hitMarker);
  if (id == "enemyArrows") return onOff(s.enemyArrows);
  return {};
}

bool SettingsMenu::step(GameSettings& s, std::string_view id, int dir) {
  auto sens = [dir](float& v) {
    v = std::clamp(std::round((v + 0.25f * float(dir)) * 4) / 4, GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity);
  };
  auto notch = [dir](int& v, int by, int lo, int hi) { v = std::clamp((v / by + dir) * by, lo, hi); };
  auto cycle = [dir](auto& e, int n) { e = std::remove_reference_t<decltype(e)>(((int(e) + dir) % n + n) % n); };
  if (id == "tiltSensitivity") sens(s.tiltSensitivity);
  else if (id == "mouseSensitivity") sens(s.mouseSensitivity);
  else if (id == "invertPitch") s.invertPitch = !s.invertPitch;
  else if (id == "tiltRange") notch(s.tiltRange, 10, GameSettings::kMinTiltRange, GameSettings::kMaxTiltRange);
  else if (id == "touchControls") cycle(s.touchControls, 3);
  else if (id == "pauseOnFocusLoss") s.pauseOnFocusLoss = !s.pauseOnFocusLoss;
  else if (id == "musicVolume") notch(s.musicVolume, 10, 0, 100);
  else if (id == "effectsVolume") notch(s.effectsVolume, 10, 0, 100);
  else if (id == "fullscreen") s.fullscreen = !s.fullscreen;
  else if (id == "vsync") s.vsync = !s.vsync;
  else if (id == "quality") s.quality = GameSettings::Quality(std::clamp(int(s.quality) + dir, 0, 2));
  else if (id == "lockTone") s.lockTone = !s.lockTone;
  else if (id == "missileWarning") s.missileWarning = !s.missileWarning;
  else if (id == "hitMarker") s.hitMarker = !s.hitMarker;
  else if (id == "enemyArrows") s.enemyArrows = !s.enemyArrows;
  else return false;
  return true;
}

Key SettingsMenu::keyOf(const GameSettings& s, std::string_view action) {
  return boundTo(s.keys, defaultKeys(), action, Key::None);
}

PadButton SettingsMenu::buttonOf(const GameSettings& s, std::string_view action) {
  return boundTo(s.buttons, defaultButtons(), action, kNoButton);
}

std::string SettingsMenu::bind(GameSettings& s, std::string_view action, Key key) {
  return bindIn(s.keys, defaultKeys(), action, key, Key::None, kReservedKeys, keyName, "key");
}

std::string SettingsMenu::bind(GameSettings& s, std::string_view action, PadButton button) {
  return bindIn(s.buttons, defaultButtons(), action, button, kNoButton, kReservedButtons, padButtonName, "button");
}

std::string SettingsMenu::controlsText(const GameSettings& s) {
  auto k = [&](std::string_view a) {
    Key key = keyOf(s, a);
    return key == Key::None ? std::string("-") : std::string(keyName(key));
  };
  return "Steer: tilt, or arrows / A D    Thrust: " + k("forward") + " / " + k("backward") + "    Climb: E\n" +
         "Gun: " + k("gun") + "    Rockets: " + k("rockets") + "    Guided missile: " + k("guided missile") +
         "    Pause: Esc";
}

// The pause panel hides the zones while the keys change, so the keys are handed to the controllers
// showing each frame, which costs a few comparisons and, into a kept buffer, no allocation.
void SettingsMenu::applyKeysToControls() {
  findAllOfType(controls_);
  for (TouchController* c : controls_) applyKeys(*c, settings::current());
}

void SettingsMenu::onCreate() {
  applyKeysToControls();
  settings::apply();
  refresh();
}

void SettingsMenu::refresh() {
  const GameSettings& s = settings::current();
  for (const Ref<UiText>& r : controlsCards)
    if (UiText* t = r.get()) t->setText(controlsText(s));
  if (Object* p = panel.get())
    for (std::string_view id : kRows)
      if (Object* row = p->find(std::string(id) + "/Value"))
        if (auto* t = row->getComponent<UiText>()) t->setText(valueText(s, id));
  if (Object* p = keysPanel.get())
    for (std::string_view a : kActions)
      if (Object* row = p->find(std::string(a) + "/Value"))
        if (auto* t = row->getComponent<UiText>()) {
          const bool asking = rebinding_ && *rebinding_ == a;
          t->setText(asking ? "..." : inputText(keyOf(s, a), buttonOf(s, a)));
        }
}

void SettingsMenu::setPrompt(const std::string& text) {
  if (UiText* t = prompt.get()) t->setText(text);
}

void SettingsMenu::change(std::string_view id, int dir) {
  GameSettings& s = settings::current();
  if (!step(s, id, dir)) {
    log::warning("settings: no setting '" + std::string(id) + "'");
    return;
  }
  settings::changed(id == "fullscreen" || id == "vsync");
  refresh();
}

void SettingsMenu::hideHud(bool hide) {
  if (!hide) {
    for (const Ref<Component>& c : hidden_)
      if (Component* p = c.get()) p->setEnabled(true);
    for (const Ref<Component>& c : hudLaunchers_)
      if (auto* l = dynamic_cast<WeaponLauncher*>(c.get())) l->ShowHUD = true;
    hidden_.clear();
    hudLaunchers_.clear();
    return;
  }
  if (!hidden_.empty() || !hudLaunchers_.empty()) return;
  auto put = [this](Component* c) {
    if (!c->enabled()) return;
    c->setEnabled(false);
    hidden_.emplace_back(c);
  };
  for (auto* c : findAllOfType<RadarSystem>()) put(c);
  for (auto* c : findAllOfType<FramesPerSecond>()) put(c);
  for (auto* c : findAllOfType<enemyHealthBar>()) put(c);
  for (auto* c : findAllOfType<Indicator>()) put(c);
  for (auto* c : findAllOfType<CombatCues>()) put(c);
  for (auto* c : findAllOfType<ScreenTexture>()) put(c);
  for (auto* c : findAllOfType<ScreenText>()) put(c);
  for (auto* l : findAllOfType<WeaponLauncher>())
    if (l->ShowHUD) {
      l->ShowHUD = false;
      hudLaunchers_.emplace_back(l);
    }
}

void SettingsMenu::OpenSettings() {
  hideHud(true);
  if (Object* b = backTo.get()) b->setActive(false);
  if (Object* p = panel.get()) p->setActive(true);
  refresh();
}

void SettingsMenu::CloseSettings() {
  CloseKeys();
  if (Object* p = panel.get()) p->setActive(false);
  if (Object* b = backTo.get()) b->setActive(true);
  hideHud(false);
}

void SettingsMenu::Recalibrate() {
  if (Object* p = findObject("Player"))
    if (auto* pc = p->getComponent<PlayerControl>()) pc->Recalibrate();
}

void SettingsMenu::OpenKeys() {
  if (Object* p = panel.get()) p->setActive(false);
  if (Object* k = keysPanel.get()) k->setActive(true);
  setPrompt("Choose an action, then press its new key");
  refresh();
}

void SettingsMenu::CloseKeys() {
  rebinding_.reset();
  if (Object* k = keysPanel.get(); k && k->activeSelf()) {
    k->setActive(false);
    if (Object* p = panel.get()) p->setActive(true);
  }
}

void SettingsMenu::Rebind(std::string action) {
  if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions)) {
    log::warning("settings: no action '" + action + "' to rebind");
    return;
  }
  rebinding_ = action;
  armedFrame_ = int(time::frameCount());
  setPrompt("Press the new key or gamepad button for " + upper(action) + "   (Escape: keep " +
            inputText(keyOf(settings::current(), action), buttonOf(settings::current(), action)) + ")");
  refresh();
}

void SettingsMenu::RestoreKeys() {
  rebinding_.reset();
  settings::current().keys.clear();
  settings::current().buttons.clear();
  settings::changed();
  setPrompt("Default keys and buttons restored");
  refresh();
}

void SettingsMenu::onFrame() {
  applyKeysToControls();
  if (!rebinding_ || int(time::frameCount()) == armedFrame_) return;
  if (input::keyDown(Key::Escape)) {
    rebinding_.reset();
    setPrompt("Nothing changed");
    refresh();
    return;
  }
  GameSettings& s = settings::current();
  const std::string action = *rebinding_;
  std::string line;
  bool done = false;
  for (int k = int(Key::A); k < int(Key::Count) && line.empty(); ++k)
    if (input::keyDown(Key(k))) {
      line = bind(s, action, Key(k));
      done = keyOf(s, action) == Key(k);
    }
  for (int b = 0; b < int(PadButton::Count) && line.empty(); ++b)
    if (input::padButtonDown(PadButton(b))) {
      line = bind(s, action, PadButton(b));
      done = buttonOf(s, action) == PadButton(b);
    }
  if (line.empty()) return;
  if (done) {
    rebinding_.reset();
    settings::changed();
  }
  setPrompt(line);
  refresh();
}

void SettingsMenu::onFocusChanged(bool focused) {
  if (focused || !settings::current().pauseOnFocusLoss) return;
  AllGUI* g = getComponent<AllGUI>();
  if (!g || g->currentState != AllGUI::GameState::InGame || g->missionOver()) return;
  if (g->pausepanel && g->pausepanel->activeSelf()) return;
  if (g->objpanel && g->objpanel->activeSelf()) return;  // the clock is stopped behind it already
  // As the pause key does.
  g->pausesetup();
  g->PressedPause();
}
