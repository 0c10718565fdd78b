/*
 * Shows the settings as text, steps them up or down and captures new key and button bindings.
 * Edits go straight into the object settings::current() returns, are announced with
 * settings::changed(), and end in refresh(), which rewrites the controls cards, the value rows and
 * the key rows. onFrame compares settings::version() with the version last shown to catch changes
 * made elsewhere. A rebind spans frames: rebind() arms it and a later onFrame takes the press.
 * OpenSettings() hides the HUD and CloseSettings() brings back what it hid.
 */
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

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values other than EOF, which a non-ASCII byte can be where
  // char is signed, hence the cast.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// What each slot's row button is called on the keys panel.
constexpr std::pair<bindings::Slot, const char*> kSlotRows[] = {
    {bindings::Slot::Key, "Key"}, {bindings::Slot::Button, "Button"}, {bindings::Slot::SecondButton, "Second Button"}};

std::string slotText(const GameSettings& s, std::string_view action, bindings::Slot slot) {
  return slot == bindings::Slot::Key ? bindings::keyText(bindings::keyOf(s, action))
                                     : bindings::buttonText(bindings::buttonOf(s, action, slot));
}

}  // namespace

// The ids are the same ones step() takes, so a new setting needs a branch in both; an unknown id
// gives an empty string.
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
  if (id == "fpsCounter") return onOff(s.fpsCounter);
  if (id == "enemyArrows") return onOff(s.enemyArrows);
  if (id == "hudSize") return upper(GameSettings::hudSizeName(s.hudSize));
  return {};
}

// Edits only the settings it is given; announcing and showing the change is left to change().
// On/off settings flip whatever dir is, and an unknown id returns false with nothing touched.
bool SettingsMenu::step(GameSettings& s, std::string_view id, int dir) {
  auto sens = [dir](float& v) {
    // Lands on quarters even from a value between them: 1.10 stepped up is 1.35, times 4 is 5.4,
    // rounded 5, so 1.25 before the clamp.
    v = std::clamp(std::round((v + 0.25f * float(dir)) * 4) / 4, GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity);
  };
  // Integer division drops the remainder first, so 35 stepped up by 10 becomes 3 + 1 = 4 notches,
  // 40. At either end the clamp holds the value.
  auto notch = [dir](int& v, int by, int lo, int hi) { v = std::clamp((v / by + dir) * by, lo, hi); };
  // The remainder of a negative number is negative in C++, so n is added and the remainder taken
  // again: 0 stepped down with n = 3 gives -1, then 2, the last choice.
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
  else if (id == "fpsCounter") s.fpsCounter = !s.fpsCounter;
  else if (id == "enemyArrows") s.enemyArrows = !s.enemyArrows;
  else if (id == "hudSize") s.hudSize = GameSettings::HudSize(std::clamp(int(s.hudSize) + dir, 0, 2));
  else return false;
  return true;
}

namespace {
// A button as a gamepad's face shows it.
std::string padText(PadButton b) {
  switch (b) {
    case PadButton::South: return "A";
    case PadButton::East: return "B";
    case PadButton::West: return "X";
    case PadButton::North: return "Y";
    case PadButton::LeftShoulder: return "LB";
    case PadButton::RightShoulder: return "RB";
    case PadButton::LeftTrigger: return "LT";
    case PadButton::RightTrigger: return "RT";
    case PadButton::LeftStick: return "L3";
    case PadButton::RightStick: return "R3";
    // Buttons without a short label here, such as the d-pad's, keep the name the bindings give
    // them.
    default: return bindings::buttonText(b);
  }
}
}  // namespace

// Steering, pause and the whole touch text are fixed words; the other actions are read from the
// bindings in s, so the cards have to be refreshed after a rebind.
std::string SettingsMenu::controlsText(const GameSettings& s, Device device) {
  auto k = [&](std::string_view a) { return bindings::keyText(bindings::keyOf(s, a)); };
  // An action with no button on the pad names its key instead, so the card never shows a blank.
  auto b = [&](std::string_view a) {
    // The first slot that holds a button wins; the second is looked at only when the first is
    // empty.
    for (bindings::Slot slot : {bindings::Slot::Button, bindings::Slot::SecondButton})
      if (PadButton p = bindings::buttonOf(s, a, slot); p != bindings::kNoButton) return padText(p);
    return "key " + k(a);
  };
  // Three short lines (steering, moving, weapons): they fit the objective panel and the pause card.
  switch (device) {
    case Device::Gamepad:
      return "Steer: right stick    Level: " + b("level") + "    Pause: Start\n" + "Thrust: " + b("forward") + " / " +
             b("backward") + "    Climb: " + b("climb") + "    Descend: " + b("descend") + "\n" + "Gun: " + b("gun") +
             "    Rockets: " + b("rockets") + "    Guided missile: " + b("guided missile");
    case Device::Touch:
      return "Steer: tilt the device    Pause: the pause button\n"
             "Thrust: FORWARD / BACK zones    Climb: UP    Descend: DOWN\n"
             "Gun, rockets, guided missile: their zones";
    case Device::KeyboardMouse: break;
  }
  return "Steer: arrows / A D, right-drag    Level: " + k("level") + "    Pause: Esc\n" + "Thrust: " + k("forward") +
         " / " + k("backward") + "    Climb: " + k("climb") + "    Descend: " + k("descend") + "\n" + "Gun: " + k("gun") +
         "    Rockets: " + k("rockets") + "    Guided missile: " + k("guided missile");
}

// Follows the device used last: with no input this frame the current one stays, and when several
// are used at once touch goes before gamepad, and gamepad before keyboard and mouse.
void SettingsMenu::watchDevice() {
  Device now = device_;
  bool touched = false;
  // The mouse can appear in the touch list under its own finger id; counting it would turn every
  // click into a touch.
  for (const Touch& t : input::touches())
    if (t.fingerId != kMouseFinger && t.beganThisFrame) touched = true;
  bool pad = false;
  for (int b = 0; b < int(PadButton::Count) && !pad; ++b) pad = input::padButtonDown(PadButton(b));
  // An axis has to pass half its travel, so a stick resting slightly off centre does not switch
  // the cards.
  for (int a = 0; a < int(PadAxis::Count) && !pad; ++a) pad = std::abs(input::padAxis(PadAxis(a))) > 0.5f;
  // The mouse counts when it is pressed or rolled, not merely when it rests or drifts.
  const bool desk = input::anyKey() || input::pointerDown(0) || input::pointerDown(1) ||
                    input::scrollDelta() != Vec2{0, 0};
  if (touched) now = Device::Touch;
  else if (pad) now = Device::Gamepad;
  else if (desk) now = Device::KeyboardMouse;  // a finger presses the pointer too, but began a touch above
  // Without this return every text would be looked up and rewritten each frame.
  if (now == device_) return;
  device_ = now;
  refresh();
}

void SettingsMenu::onCreate() {
  settings::apply();
  // Only a first guess from the hardware present; watchDevice() corrects it at the first real
  // input.
  if (input::touchScreen()) device_ = Device::Touch;
  else if (input::gamepadCount() > 0) device_ = Device::Gamepad;
  refresh();
}

// Again once the whole scene is up: its touch controllers have told the bindings their defaults.
void SettingsMenu::onStart() { refresh(); }

void SettingsMenu::refresh() {
  const GameSettings& s = settings::current();
  // Recorded here so that onFrame's version check is satisfied and does not refresh again on the
  // next frame.
  shownVersion_ = settings::version();
  // Cards, panels, rows and their texts may each be absent: whatever is not found is skipped, so a
  // scene can carry just some of them.
  for (const Ref<UiText>& r : controlsCards)
    if (UiText* t = r.get()) t->setText(controlsText(s, device_));
  if (Object* p = panel.get())
    for (std::string_view id : kRows)
      if (Object* row = p->find(std::string(id) + "/Value"))
        if (auto* t = row->getComponent<UiText>()) t->setText(valueText(s, id));
  if (Object* p = keysPanel.get())
    for (std::string_view a : bindings::kActions)
      for (auto [slot, name] : kSlotRows)
        if (Object* row = p->find(std::string(a) + "/" + name))
          if (auto* t = row->getComponent<UiText>()) {
            // Only the slot being rebound shows the dots; the action's other slots keep their
            // text.
            const bool asking = rebinding_ && rebinding_->action == a && rebinding_->slot == slot;
            t->setText(asking ? "..." : slotText(s, a, slot));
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
  // The flag is true just for the two settings that concern the window and its display; the rest
  // pass false.
  settings::changed(id == "fullscreen" || id == "vsync");
  refresh();
}

// Remembers exactly what it switched off, so showing the HUD again leaves alone anything that was
// already off before the panel opened.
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
  // A second hide while the first still holds would find everything off already; the lists stay as
  // they are until the HUD is shown.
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
  // Launchers only lose their HUD flag: disabling the whole component, as put() does for the
  // others, would stop more than the drawing.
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
  // Has to come before the panel is hidden: when the keys panel is open, CloseKeys() switches the
  // settings panel back on.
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
  // Drops a pending question even if the keys panel is already hidden, so a later press is not
  // taken as a binding.
  rebinding_.reset();
  // The settings panel returns only if the keys panel was really showing; otherwise a plain close
  // would flash it on.
  if (Object* k = keysPanel.get(); k && k->activeSelf()) {
    k->setActive(false);
    if (Object* p = panel.get()) p->setActive(true);
  }
}

// Only asks the question; onFrame takes the answer. Calling it again while one is pending replaces
// that one, and an unknown action leaves any pending one as it was.
void SettingsMenu::rebind(const std::string& action, bindings::Slot slot) {
  if (!bindings::isAction(action)) {
    log::warning("settings: no action '" + action + "' to rebind");
    return;
  }
  rebinding_ = Asking{action, slot};
  // The Enter or gamepad button that pressed the row still counts as newly down in this frame.
  // onFrame skips the frame stored here, or that same press would become the binding.
  armedFrame_ = int(time::frameCount());
  const bool key = slot == bindings::Slot::Key;
  const std::string now = slotText(settings::current(), action, slot);
  setPrompt(std::string("Press the new ") + (key ? "key" : "gamepad button") + " for " + upper(action) +
            "   (Escape or B: keep " + (now == "-" ? "none" : now) + ")");
  refresh();
}

// The common end of a successful rebind and of RestoreKeys(): the change is announced, then handed
// to the bindings and each PlayerControl, and last shown.
void SettingsMenu::keysChanged(const std::string& line) {
  settings::changed();
  bindings::applyAll();
  for (PlayerControl* p : findAllOfType<PlayerControl>()) p->applyBindings();
  setPrompt(line);
  refresh();
}

void SettingsMenu::RestoreKeys() {
  // A question still open would otherwise bind the next press right after the defaults came back.
  rebinding_.reset();
  GameSettings& s = settings::current();
  s.keys.clear();
  s.buttons.clear();
  s.secondButtons.clear();
  keysChanged("Default keys and buttons restored");
}

void SettingsMenu::onFrame() {
  watchDevice();
  // Settings changed elsewhere (F11 stores the window mode) show at once.
  if (settings::version() != shownVersion_) refresh();
  if (!rebinding_ || int(time::frameCount()) == armedFrame_) return;
  // Tested before the scan below, so Escape and the pad's East button always cancel and can't be
  // captured as a binding, whichever slot is asked for.
  if (input::keyDown(Key::Escape) || input::padButtonDown(PadButton::East)) {
    rebinding_.reset();
    setPrompt("Nothing changed");
    refresh();
    return;
  }
  GameSettings& s = settings::current();
  const Asking ask = *rebinding_;
  std::string line;
  bool done = false;
  if (ask.slot == bindings::Slot::Key) {
    // The scan starts at Key::A, so keys numbered before it are ignored, and it ends at the first
    // press that yields a message: of two keys pressed in one frame the lower-numbered one is
    // taken.
    for (int k = int(Key::A); k < int(Key::Count) && line.empty(); ++k)
      if (input::keyDown(Key(k))) {
        line = bindings::bind(s, ask.action, Key(k));
        // bind() returns a message whether it accepts or refuses, so reading the binding back is
        // what tells the two apart.
        done = bindings::keyOf(s, ask.action) == Key(k);
      }
  } else {
    for (int b = 0; b < int(PadButton::Count) && line.empty(); ++b)
      if (input::padButtonDown(PadButton(b))) {
        line = bindings::bind(s, ask.action, PadButton(b), ask.slot);
        done = bindings::buttonOf(s, ask.action, ask.slot) == PadButton(b);
      }
  }
  if (line.empty()) return;
  if (!done) {  // refused: the prompt says why and waits on
    setPrompt(line);
    return;
  }
  // Cleared before keysChanged(), whose refresh would still draw the dots in this row.
  rebinding_.reset();
  keysChanged(line);
}

// Pauses only a mission that is running and not yet paused. Regaining the focus does nothing, so
// the player resumes by hand.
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
