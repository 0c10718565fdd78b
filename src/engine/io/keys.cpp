// Key and gamepad button names, for data files, scripts and dumps.
#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/input.h"

namespace sf {

namespace {
// Translates keys and gamepad buttons to names and back. Writing indexes a table by enum value.
// Reading searches the same table without regard to case, then a short list of aliases, so the
// name written for a real key or button reads back as the same value. The codecs at the end wrap
// these lookups for JSON and turn a failed one into a CodecError.
constexpr const char* kKeyNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "Up", "Down", "Left", "Right",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "Comma", "Period", "Slash", "Semicolon", "Quote", "LeftBracket", "RightBracket",
    "Backslash", "Backquote"};
// This compares counts only. A name's position is its enum value, so two swapped names would still
// compile and mislabel both keys.
static_assert(std::size(kKeyNames) == size_t(Key::Count));

constexpr const char* kPadNames[] = {"South", "East", "West", "North", "Back", "Guide", "Start", "LeftStick",
                                     "RightStick", "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown",
                                     "DpadLeft", "DpadRight", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadNames) == size_t(PadButton::Count));

// Sizes are compared first so std::equal cannot run past the end of b. The casts matter because
// std::tolower is undefined for negative char values.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

const char* keyName(Key k) { return size_t(k) < size_t(Key::Count) ? kKeyNames[size_t(k)] : "None"; }

// The search starts at 1, so "None" gives the same result as an unknown name and callers cannot
// tell them apart.
Key keyFromName(std::string_view name) {
  for (size_t i = 1; i < size_t(Key::Count); ++i)
    if (iequals(name, kKeyNames[i])) return Key(i);
  struct Alias { const char* name; Key key; };
  static constexpr Alias aliases[] = {{"Enter", Key::Return}, {"Esc", Key::Escape}, {"UpArrow", Key::Up},
                                      {"DownArrow", Key::Down}, {"LeftArrow", Key::Left},
                                      {"RightArrow", Key::Right}, {"Ctrl", Key::LeftControl},
                                      {"Shift", Key::LeftShift}, {"Alt", Key::LeftAlt}};
  for (const Alias& a : aliases)
    if (iequals(name, a.name)) return a.key;
  // "Alpha7" has six characters and ends in a digit, so it becomes Num0 + 7. This relies on the
  // ten digit keys being consecutive in the enum.
  if (name.size() == 6 && iequals(name.substr(0, 5), "Alpha") && std::isdigit(static_cast<unsigned char>(name[5])))
    return Key(size_t(Key::Num0) + size_t(name[5] - '0'));
  return Key::None;
}

const char* padButtonName(PadButton b) { return size_t(b) < size_t(PadButton::Count) ? kPadNames[size_t(b)] : "?"; }

// Success is a separate bool because value 0 is a real button, South. On failure out keeps its old
// value.
bool padButtonFromName(std::string_view name, PadButton& out) {
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    if (iequals(name, kPadNames[i])) { out = PadButton(i); return true; }
  struct Alias { const char* name; PadButton b; };
  // Aliases are for reading only: "LB" reads as LeftShoulder and is written back as
  // "LeftShoulder".
  static constexpr Alias aliases[] = {{"A", PadButton::South}, {"B", PadButton::East}, {"X", PadButton::West},
                                      {"Y", PadButton::North}, {"LB", PadButton::LeftShoulder},
                                      {"RB", PadButton::RightShoulder}, {"LT", PadButton::LeftTrigger},
                                      {"RT", PadButton::RightTrigger}, {"Select", PadButton::Back}};
  for (const Alias& a : aliases)
    if (iequals(name, a.name)) { out = a.b; return true; }
  return false;
}

void Codec<Key>::write(Key v, Json& j, const CodecContext&) { j = keyName(v); }
void Codec<PadButton>::write(PadButton v, Json& j, const CodecContext&) { j = padButtonName(v); }

void Codec<Key>::read(Key& v, const Json& j, const CodecContext&) {
  if (!j.is_string()) detail::codecFail("a key name", j);
  Key k = keyFromName(j.get<std::string>());
  // The check comes before the assignment, so v is unchanged when the name is rejected.
  if (k == Key::None) throw CodecError("unknown key '" + j.get<std::string>() + "'");
  v = k;
}

void Codec<PadButton>::read(PadButton& v, const Json& j, const CodecContext&) {
  if (!j.is_string()) detail::codecFail("a gamepad button name", j);
  if (!padButtonFromName(j.get<std::string>(), v))
    throw CodecError("unknown gamepad button '" + j.get<std::string>() + "'");
}

}  // namespace sf
