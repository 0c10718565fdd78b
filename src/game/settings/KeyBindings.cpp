/*
 * Works out which key and gamepad buttons each action answers to, by laying the player's
 * rebindings in GameSettings over defaults kept per engine. The defaults come from the zones of
 * the controllers, so applyTo() learns them before it overwrites those zones. bind() edits the
 * settings by trading inputs between actions, and check() drops entries read from a file that
 * clash. Neither reaches a controller by itself: applyTo(), applyAll() or the installed hook
 * carries the result into the zones.
 */
#include "game/settings/KeyBindings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "platform/engine.h"
#include "platform/gui.h"

using namespace sf;

namespace bindings {
namespace {

// Keys and buttons the game keeps for itself: the menus, steering, the window and the tools.
template <class T>
struct Reserved {
  T input;
  // Completes the sentence "<input> is kept for ...", shown to the player by bind() and put in the
  // problem lines of check().
  const char* use;
};
constexpr Reserved<Key> kReservedKeys[] = {
    {Key::Escape, "pausing and going back"}, {Key::Return, "pressing buttons"}, {Key::Up, "the nose"},
    {Key::Down, "the nose"},                 {Key::Left, "turning"},          {Key::Right, "turning"},
    {Key::A, "turning"},                     {Key::D, "turning"},             {Key::F3, "debug lines"},
    {Key::F11, "full screen"},               {Key::F12, "screenshots"}};
constexpr Reserved<PadButton> kReservedButtons[] = {
    {PadButton::Start, "pausing"},               {PadButton::East, "going back"},
    {PadButton::Back, "the system"},             {PadButton::Guide, "the system"},
    {PadButton::DpadUp, "moving through menus"}, {PadButton::DpadDown, "moving through menus"},
    {PadButton::DpadLeft, "moving through menus"}, {PadButton::DpadRight, "moving through menus"}};

// What an action answers to before any rebinding. The zones' come from the scene and the bindings
// file, learnt from the first controller that shows them, before a rebinding touches it, so
// "restore defaults" has something to go back to; inputs past the rebindable ones stay as they are.
struct Default {
  Key key = Key::None;
  std::array<PadButton, 2> buttons{kNoButton, kNoButton};
  std::vector<Key> moreKeys;
  std::vector<PadButton> moreButtons;
};
using Defaults = std::map<std::string, Default, std::less<>>;

// Learnt again by each engine, so a test's own controller never becomes the next one's defaults.
struct LearntDefaults {
  // Climbing, descending and levelling are the game's own inputs, not the zones'.
  Defaults d{{"climb", Default{Key::E, {kNoButton, kNoButton}, {}, {}}},
             {"descend", Default{Key::Q, {kNoButton, kNoButton}, {}, {}}},
             {"level", Default{Key::L, {PadButton::RightStick, kNoButton}, {}, {}}}};
};

Defaults& defaults() { return engineState<LearntDefaults>().d; }

void learnDefaults(TouchController& c) {
  c.init();
  for (const TouchZone& z : c.zones) {
    // A name already learnt is skipped because applyTo() rewrites zones: reading one again would
    // take a rebinding for the default. It also means a zone named climb, descend or level cannot
    // replace the built-in entry.
    if (!isAction(z.name) || defaults().count(z.name)) continue;
    Default d;
    if (!z.keys.empty()) d.key = z.keys[0];
    // The first two buttons fill the rebindable slots and the rest are carried along: a zone with
    // three buttons gives two to buttons and one to moreButtons.
    for (size_t i = 0; i < z.buttons.size(); ++i)
      if (i < 2) d.buttons[i] = z.buttons[i];
      else d.moreButtons.push_back(z.buttons[i]);
    if (z.keys.size() > 1) d.moreKeys.assign(z.keys.begin() + 1, z.keys.end());
    defaults()[z.name] = std::move(d);
  }
}

// Null until an action has been learnt, which callers read as no input. The pointer stays good
// while more actions are learnt, since inserting into a std::map does not move its elements.
const Default* defaultOf(std::string_view action) {
  auto it = defaults().find(action);
  return it == defaults().end() ? nullptr : &it->second;
}

std::map<std::string, PadButton, std::less<>>& slotMap(GameSettings& s, Slot slot) {
  return slot == Slot::SecondButton ? s.secondButtons : s.buttons;
}

PadButton defaultButton(std::string_view action, Slot slot) {
  const Default* d = defaultOf(action);
  return d ? d->buttons[slot == Slot::SecondButton ? 1 : 0] : kNoButton;
}

// Stores a binding, or drops it when it is the default, so the file holds only what was changed.
template <class T>
void store(std::map<std::string, T, std::less<>>& binds, std::string_view action, T v, T def) {
  // With a default of E, storing Q adds an entry and storing E again removes it. "No button" is
  // stored like any other value when the default is a real button, since a missing entry would
  // bring that default back.
  if (v == def) {
    if (auto it = binds.find(action); it != binds.end()) binds.erase(it);
  } else {
    binds[std::string(action)] = v;
  }
}

void setKey(GameSettings& s, std::string_view action, Key k) {
  const Default* d = defaultOf(action);
  store(s.keys, action, k, d ? d->key : Key::None);
}

void setButton(GameSettings& s, std::string_view action, Slot slot, PadButton b) {
  store(slotMap(s, slot), action, b, defaultButton(action, slot));
}

std::string upper(std::string_view s) {
  std::string out(s);
  // std::toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

template <class T, size_t N>
const char* reservedUse(T v, const Reserved<T> (&reserved)[N]) {
  for (const Reserved<T>& r : reserved)
    if (r.input == v) return r.use;
  return nullptr;
}

constexpr Slot kButtonSlots[] = {Slot::Button, Slot::SecondButton};

}  // namespace

bool isAction(std::string_view action) {
  return std::find(std::begin(kActions), std::end(kActions), action) != std::end(kActions);
}

Key keyOf(const GameSettings& s, std::string_view action) {
  if (auto it = s.keys.find(action); it != s.keys.end()) return it->second;
  const Default* d = defaultOf(action);
  return d ? d->key : Key::None;
}

PadButton buttonOf(const GameSettings& s, std::string_view action, Slot slot) {
  const auto& binds = slot == Slot::SecondButton ? s.secondButtons : s.buttons;
  // An entry of kNoButton is returned as it stands instead of falling through to the default, so a
  // button given away in a trade stays away.
  if (auto it = binds.find(action); it != binds.end()) return it->second;
  return defaultButton(action, slot);
}

std::string keyText(Key k) { return k == Key::None ? "-" : keyName(k); }
std::string buttonText(PadButton b) { return b == kNoButton ? "-" : padButtonName(b); }

// Changes only the settings passed in; saving them and updating the zones is left to the caller. A
// reserved key is refused before anything is touched, and success and refusal both come back as a
// line of text to show.
std::string bind(GameSettings& s, std::string_view action, Key key) {
  if (const char* use = reservedUse(key, kReservedKeys))
    return std::string(keyName(key)) + " is kept for " + use + ": choose another key";
  const Key old = keyOf(s, action);
  std::string line = upper(action) + ": " + keyName(key);
  for (std::string_view other : kActions) {
    // Compares the key in effect, so an action sitting on its default takes part too. An action on
    // E rebound to Q hands E to the one that was on Q.
    if (other == action || keyOf(s, other) != key) continue;
    setKey(s, other, old);
    line += "   (" + upper(other) + " now on " + (old == Key::None ? std::string("nothing") : keyName(old)) + ")";
  }
  setKey(s, action, key);
  return line;
}

std::string bind(GameSettings& s, std::string_view action, PadButton button, Slot slot) {
  if (const char* use = reservedUse(button, kReservedButtons))
    return std::string(padButtonName(button)) + " is kept for " + use + ": choose another button";
  const PadButton old = buttonOf(s, action, slot);
  std::string line = upper(action) + ": " + padButtonName(button);
  for (std::string_view other : kActions)
    for (Slot sl : kButtonSlots) {
      // Only the very slot being bound is skipped, so an action can trade with itself: with X
      // first and Y second, binding Y to the first slot moves X to the second.
      if ((other == action && sl == slot) || buttonOf(s, other, sl) != button) continue;
      setButton(s, other, sl, old);
      line += "   (" + upper(other) + " now on " + (old == kNoButton ? std::string("nothing") : padButtonName(old)) + ")";
    }
  setButton(s, action, slot, button);
  return line;
}

// Each entry dropped must also add a problem line: settings::merged() takes any line as the sign
// that bindings combined from two copies do not fit together, and then falls back to one copy's
// whole set.
void check(GameSettings& s, std::vector<std::string>& problems) {
  // In the screen's order: of two actions on one input, the first keeps it; a default beats a rebinding.
  auto earlier = [](std::string_view a, std::string_view b) {
    return std::find(std::begin(kActions), std::end(kActions), a) < std::find(std::begin(kActions), std::end(kActions), b);
  };
  for (std::string_view action : kActions) {
    auto it = s.keys.find(action);
    if (it == s.keys.end()) continue;
    const Key k = it->second;
    std::string why;
    if (const char* use = reservedUse(k, kReservedKeys)) why = std::string(keyName(k)) + " is kept for " + use;
    for (std::string_view other : kActions) {
      if (!why.empty()) break;
      // Inputs in effect are compared, so a stored swap passes: with one action moved from E to Q
      // and the other from Q to E, neither matches the other. If only the first were stored, it
      // would meet the other's default Q and be dropped.
      if (other != action && keyOf(s, other) == k && (!s.keys.count(other) || earlier(other, action)))
        why = std::string(keyName(k)) + " is on '" + std::string(other) + "' already";
    }
    if (why.empty()) continue;
    problems.push_back("key 'keys." + std::string(action) + "': " + why);
    // Without its entry the action is back on its default, and the actions checked after it are
    // compared with that.
    s.keys.erase(it);
  }
  for (std::string_view action : kActions)
    for (Slot slot : kButtonSlots) {
      auto& binds = slotMap(s, slot);
      auto it = binds.find(action);
      // Having no button is not a clash, however many actions share it.
      if (it == binds.end() || it->second == kNoButton) continue;
      const PadButton b = it->second;
      std::string why;
      if (const char* use = reservedUse(b, kReservedButtons)) why = std::string(padButtonName(b)) + " is kept for " + use;
      for (std::string_view other : kActions)
        for (Slot sl : kButtonSlots) {
          if (!why.empty() || (other == action && sl == slot) || buttonOf(s, other, sl) != b) continue;
          const bool bound = slotMap(s, sl).count(other) != 0;
          // Within one action the first slot wins, so the same button stored in both slots is
          // dropped from the second.
          const bool first = earlier(other, action) || (other == action && sl == Slot::Button);
          if (!bound || first) why = std::string(padButtonName(b)) + " is on '" + std::string(other) + "' already";
        }
      if (why.empty()) continue;
      problems.push_back(std::string("key '") + (slot == Slot::Button ? "buttons." : "secondButtons.") +
                         std::string(action) + "': " + why);
      binds.erase(it);
    }
}

void applyTo(TouchController& c) {
  // Has to come before the zones are cleared below, as their lists are the source of the defaults.
  // Afterwards each zone named after an action has one, so the loop passes over only the other
  // zones.
  learnDefaults(c);
  const GameSettings& s = settings::current();
  for (TouchZone& z : c.zones) {
    const Default* d = isAction(z.name) ? defaultOf(z.name) : nullptr;
    if (!d) continue;
    // Lists are rebuilt from settings and defaults rather than edited, so applying twice gives the
    // same result. Learnt keys J and K with the action rebound to R give R and K.
    z.keys.clear();
    if (Key k = keyOf(s, z.name); k != Key::None) z.keys.push_back(k);
    z.keys.insert(z.keys.end(), d->moreKeys.begin(), d->moreKeys.end());
    z.buttons.clear();
    for (Slot sl : kButtonSlots)
      if (PadButton b = buttonOf(s, z.name, sl); b != kNoButton) z.buttons.push_back(b);
    z.buttons.insert(z.buttons.end(), d->moreButtons.begin(), d->moreButtons.end());
  }
}

void applyAll() {
  for (TouchController* c : findAllOfType<TouchController>()) applyTo(*c);
}

void install() {
  // applyAll() reaches only the controllers that exist when it is called; the hook lets a
  // controller shown later pick up the bindings as well.
  TouchController::setShowHook([](TouchController& c) { applyTo(c); });
}

}  // namespace bindings
