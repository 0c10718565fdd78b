// Registration of the io component types and their scenario commands.
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/io/device_module.h"
#include "engine/io/input_module.h"
#include "engine/io/io.h"
#include "engine/io/replay.h"
#include "engine/script.h"
#include "platform/gui.h"
#include "platform/touch.h"
#include "platform/types.h"

namespace sf {

namespace {
// Registers the fields every widget inherits from UiElement on the builder of a concrete widget
// type T. Naming a base member through T still yields a pointer typed on UiElement, so the casts
// turn each one into a pointer to a member of T, as the builder's own fields have. The same
// builder comes back, so a caller can go on chaining.
template <class T>
TypeBuilder<T>& elementFields(TypeBuilder<T>& b) {
  return b.field("rect", static_cast<Rect T::*>(&UiElement::rect))
      .field("anchor", static_cast<UiAnchor T::*>(&UiElement::anchor))
      .field("raycastTarget", static_cast<bool T::*>(&UiElement::raycastTarget));
}
}  // namespace

// The four widgets take their shared fields from elementFields first and then add their own;
// TouchController and the two screen types list all of theirs directly.
void registerIoTypes(TypeRegistry& r) {
  r.add<TouchController>("TouchController")
      .field("zones", &TouchController::zones)
      .field("bindings", &TouchController::bindings)
      .field("opacity", &TouchController::opacity)
      .field("showKeyHints", &TouchController::showKeyHints)
      .field("selfDriven", &TouchController::selfDriven);

  // The builder gets a name so that elementFields, which takes a non-const reference, has
  // something to bind to.
  auto text = r.add<UiText>("UiText");
  elementFields(text)
      .field("text", &UiText::text)
      .field("font", &UiText::font)
      .field("fontSize", &UiText::fontSize)
      .field("color", &UiText::color)
      .field("alignment", &UiText::alignment)
      .field("shadow", &UiText::shadow)
      .field("wordWrap", &UiText::wordWrap)
      .method("setText", &UiText::setText);

  auto image = r.add<UiImage>("UiImage");
  elementFields(image)
      .field("sprite", &UiImage::sprite)
      .field("color", &UiImage::color)
      .field("fillAmount", &UiImage::fillAmount)
      .field("fillMethod", &UiImage::fillMethod)
      .field("fillOrigin", &UiImage::fillOrigin)
      .field("preserveAspect", &UiImage::preserveAspect)
      .method("setFillAmount", &UiImage::setFillAmount);

  auto button = r.add<UiButton>("UiButton");
  elementFields(button)
      .field("onPress", &UiButton::onPress)
      .field("onRelease", &UiButton::onRelease)
      .field("onClick", &UiButton::onClick)
      .field("interactable", &UiButton::interactable)
      .field("hoverSprite", &UiButton::hoverSprite)
      .field("pressedSprite", &UiButton::pressedSprite)
      .field("keys", &UiButton::keys)
      .method("click", &UiButton::click);

  auto panel = r.add<UiPanel>("UiPanel");
  elementFields(panel)
      .field("background", &UiPanel::background)
      .field("backgroundSprite", &UiPanel::backgroundSprite)
      .method("show", &UiPanel::show)
      .method("hide", &UiPanel::hide)
      .method("toggle", &UiPanel::toggle)
      .method("setVisible", &UiPanel::setVisible);

  r.add<ScreenTexture>("ScreenTexture")
      .field("texture", &ScreenTexture::texture)
      .field("color", &ScreenTexture::color)
      .field("pixelInset", &ScreenTexture::pixelInset);

  r.add<ScreenText>("ScreenText")
      .field("text", &ScreenText::text)
      .field("pixelOffset", &ScreenText::pixelOffset)
      .field("fontSize", &ScreenText::fontSize)
      .field("font", &ScreenText::font)
      .field("color", &ScreenText::color)
      .field("anchor", &ScreenText::anchor);
}

//------------------------------------------------------------------------------------------------
// Scenario commands
//------------------------------------------------------------------------------------------------
namespace {
// Parses a whole argument as a finite float or throws, with `what` naming the argument in the
// message. The end pointer must reach the terminator, so "1.5x" is refused at the x.
float number(const std::string& s, const char* what) {
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // The empty check is needed because strtof consumes nothing from "" and leaves end on the
  // terminator, which would pass as 0. The finite check refuses "nan" and "inf", and also "1e40",
  // which overflows a float to infinity.
  if (s.empty() || *end != '\0' || !std::isfinite(v)) throw ScriptError(std::string(what) + " must be a number, got '" + s + "'");
  return v;
}

// Base 10 only: "010" is ten, while "0x10" and "1.5" stop at the x and the point and are refused.
int integer(const std::string& s, const char* what) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0') throw ScriptError(std::string(what) + " must be a whole number, got '" + s + "'");
  return int(v);
}

// Maps one of two exact, case-sensitive words to a bool, the first word being true; anything else
// throws. `cmd` only prefixes the message.
bool choice(const std::string& s, const char* yes, const char* no, const char* cmd) {
  if (s == yes) return true;
  if (s == no) return false;
  throw ScriptError(std::string(cmd) + ": expected '" + yes + "' or '" + no + "', got '" + s + "'");
}

// Checks the argument count against inclusive bounds. Handlers call it before they index into the
// arguments, so those reads stay in range.
void need(const std::vector<std::string>& a, size_t lo, size_t hi, const char* usage) {
  if (a.size() < lo || a.size() > hi) throw ScriptError(std::string("usage: ") + usage);
}

// Looks the module up each time an action runs instead of keeping a pointer from parse time. Null
// comes back after an error is logged, so each caller tests the result and skips its work.
InputModule* inputOf(Engine&) {
  InputModule* m = service<InputModule>();
  if (!m) log::error("script: no input module is running");
  return m;
}
}  // namespace

// Every command has two stages. The outer lambda checks the arguments and throws ScriptError on a
// bad one; the action it returns does the work when it is run. Actions capture their parsed values
// by copy, since the argument vector is only borrowed for the parse.
void registerIoCommands() {
  auto& t = ScriptCommands::instance();
  t.add("key", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 2, 2, "key <name> down|up");
    Key k = keyFromName(a[0]);
    if (k == Key::None) throw ScriptError("unknown key '" + a[0] + "'");
    bool down = choice(a[1], "down", "up", "key");
    InputEvent ev;
    ev.kind = InputEvent::KeyEvent;
    ev.key = k;
    ev.down = down;
    // Goes through feed and not apply, so the queue filter sees the event marked as a script's.
    // The recorder then does not note it a second time, and a playback drops it unless the
    // playback itself is applying the line.
    return [ev](Engine& e) { if (auto* m = inputOf(e)) m->feed(ev); };
  });
  t.add("pointer", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 2, 3, "pointer <x> <y> [down|up]");
    Vec2 p{number(a[0], "x"), number(a[1], "y")};
    // Three states: 1 presses, 0 releases, -1 (no third argument) only moves.
    int press = a.size() == 3 ? (choice(a[2], "down", "up", "pointer") ? 1 : 0) : -1;
    return [p, press](Engine& e) {
      auto* m = inputOf(e);
      if (!m) return;
      InputEvent ev;
      ev.kind = InputEvent::PointerMove;
      ev.pos = p;
      m->feed(ev);
      // The move has been fed first, so the button changes at the new position: "pointer 100 200
      // down" feeds a move to (100, 200) and then a press of button 0.
      if (press < 0) return;
      ev.kind = InputEvent::PointerButton;
      ev.button = 0;
      ev.down = press == 1;
      m->feed(ev);
    };
  });
  t.add("touch", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 4, 4, "touch <id> <x> <y> down|move|up|cancel");
    int id = integer(a[0], "finger id");
    // Negative ids are kept out because the input module uses -1 to mean that no finger is
    // steering.
    if (id < 0) throw ScriptError("finger id must be 0 or more");
    Vec2 p{number(a[1], "x"), number(a[2], "y")};
    // Set by every branch below except the last, which throws. A stationary finger has no word of
    // its own; the recorder writes it as "move".
    TouchPhase ph;
    if (a[3] == "down") ph = TouchPhase::Began;
    else if (a[3] == "move") ph = TouchPhase::Moved;
    else if (a[3] == "up") ph = TouchPhase::Ended;
    else if (a[3] == "cancel") ph = TouchPhase::Canceled;
    else throw ScriptError("touch: expected down, move, up or cancel, got '" + a[3] + "'");
    InputEvent ev;
    ev.kind = InputEvent::Finger;
    ev.id = id;
    ev.pos = p;
    ev.phase = ph;
    return [ev](Engine& e) { if (auto* m = inputOf(e)) m->feed(ev); };
  });
  // The rest of what a device can say, so a recording can say it back exactly.
  t.add("button", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 2, 2, "button <0|1|2> down|up");
    int b = integer(a[0], "pointer button");
    // The input module keeps its button state in arrays of three, so the index must fit them.
    if (b < 0 || b > 2) throw ScriptError("pointer button must be 0 (left), 1 (right) or 2 (middle)");
    bool down = choice(a[1], "down", "up", "button");
    InputEvent ev;
    ev.kind = InputEvent::PointerButton;
    ev.button = b;
    ev.down = down;
    return [ev](Engine& e) { if (auto* m = inputOf(e)) m->feed(ev); };
  });
  t.add("wheel", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 2, 2, "wheel <dx> <dy>");
    InputEvent ev;
    ev.kind = InputEvent::Wheel;
    ev.pos = {number(a[0], "dx"), number(a[1], "dy")};
    return [ev](Engine& e) { if (auto* m = inputOf(e)) m->feed(ev); };
  });
  t.add("pad", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    static const char* const usage = "pad <id> add|remove | pad <id> button <name> down|up | pad <id> axis <name> <value>";
    // Only the minimum is checked here, enough to read the id and the subcommand; each branch then
    // demands its own exact count.
    if (a.size() < 2) throw ScriptError(std::string("usage: ") + usage);
    InputEvent ev;
    ev.id = integer(a[0], "pad id");
    if (a[1] == "add" || a[1] == "remove") {
      need(a, 2, 2, usage);
      ev.kind = a[1] == "add" ? InputEvent::PadAdded : InputEvent::PadRemoved;
    } else if (a[1] == "button") {
      need(a, 4, 4, usage);
      ev.kind = InputEvent::PadButtonEvent;
      // The lookup writes the button straight into the event and reports by its return value
      // whether the name was known.
      if (!padButtonFromName(a[2], ev.padButton)) throw ScriptError("unknown pad button '" + a[2] + "'");
      ev.down = choice(a[3], "down", "up", "pad button");
    } else if (a[1] == "axis") {
      need(a, 4, 4, usage);
      ev.kind = InputEvent::PadAxisEvent;
      if (!padAxisFromName(a[2], ev.padAxis)) throw ScriptError("unknown pad axis '" + a[2] + "'");
      ev.value = number(a[3], "axis value");
      // Two comparisons are enough, as number has already refused NaN, which would slip past both.
      if (ev.value < -1 || ev.value > 1) throw ScriptError("pad axis value must be from -1 to 1");
    } else {
      throw ScriptError(std::string("usage: ") + usage);
    }
    return [ev](Engine& e) { if (auto* m = inputOf(e)) m->feed(ev); };
  });
  // Feeds a reading as the device's own sensor would, through the filter, whereas "tilt" sets a
  // fixed reading that replaces the sensor.
  t.add("sensor", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 3, 3, "sensor <x> <y> <z>");
    InputEvent ev;
    ev.kind = InputEvent::Sensor;
    ev.vec = {number(a[0], "x"), number(a[1], "y"), number(a[2], "z")};
    return [ev](Engine& e) { if (auto* m = inputOf(e)) m->feed(ev); };
  });
  // Drives touch controllers directly, without an input event, so the queue filter is not
  // involved. The word is checked at parse time, but the index can only be checked against the
  // controllers found when the action runs.
  t.add("zone", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 2, 2, "zone <index> down|up|tap");
    int index = integer(a[0], "zone index");
    std::string what = a[1];
    if (what != "down" && what != "up" && what != "tap") throw ScriptError("zone: expected down, up or tap, got '" + what + "'");
    return [index, what](Engine&) {
      auto ctrls = findAllOfType<TouchController>();
      // An ended mission hides its controller, so "none found" need not mean "none in the scene".
      if (ctrls.empty()) log::warning("script zone: no active touch controller (none in the scene, or it is hidden)");
      for (TouchController* c : ctrls) {
        // A controller without this zone is skipped with a warning, and the others found still get
        // the command.
        if (!c->getZone(index)) {
          log::warning("script zone: controller on '" + c->object().path() + "' has no zone " + std::to_string(index));
          continue;
        }
        // Only "down" and "up" reach the second branch, so comparing with "down" is enough to tell
        // hold from release.
        if (what == "tap") c->tapZone(index);
        else c->setZoneHeld(index, what == "down");
      }
    };
  });
  t.add("tilt", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    // Tested before the count check, which would refuse a single argument. "off" clears the
    // optional, while "tilt 0 0 0" is a reading like any other and stays in force.
    if (a.size() == 1 && a[0] == "off")
      return [](Engine& e) { if (auto* m = inputOf(e)) m->setScriptedTilt(std::nullopt); };
    need(a, 3, 3, "tilt <x> <y> <z> | tilt off");
    Vec3 v{number(a[0], "x"), number(a[1], "y"), number(a[2], "z")};
    return [v](Engine& e) { if (auto* m = inputOf(e)) m->setScriptedTilt(v); };
  });
  // The name is passed on unchecked, and the value needs only to be finite. The override is set
  // directly on the module, past the queue filter.
  t.add("axis", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 2, 2, "axis <name> <value>");
    std::string name = a[0];
    float v = number(a[1], "axis value");
    return [name, v](Engine& e) { if (auto* m = inputOf(e)) m->setAxisOverride(name, v); };
  });
  t.add("focus", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 1, 1, "focus lost|gained");
    bool gained = choice(a[0], "gained", "lost", "focus");
    return [gained](Engine& e) {
      // Without a device module the command logs an error and feeds nothing, though the event
      // itself travels through the input module.
      if (!service<DeviceModule>()) {
        log::error("script focus: no device module is running");
        return;
      }
      InputEvent ev;
      ev.kind = InputEvent::Focus;
      // For a Focus event, down means gained, which is why "gained" is the first word given to
      // choice.
      ev.down = gained;
      if (auto* m = inputOf(e)) m->feed(ev);
    };
  });
  // Both words set an override on the device module; this command has no word that removes it
  // again.
  t.add("reachable", [](const std::vector<std::string>& a, const std::string&) -> ScriptAction {
    need(a, 1, 1, "reachable true|false");
    bool on = choice(a[0], "true", "false", "reachable");
    return [on](Engine&) {
      if (auto* d = service<DeviceModule>()) d->setReachableOverride(on);
      else log::error("script reachable: no device module is running");
    };
  });
}

}  // namespace sf
