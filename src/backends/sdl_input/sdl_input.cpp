// SDL events to engine input events.
#include "backends/sdl_input/sdl_input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/io/device_module.h"
#include "engine/io/input_module.h"
#include "platform/engine.h"

namespace sf {

namespace {
// Maps by the key's meaning in the current layout, not its place on the keyboard. The three ranges
// need Key's letters, digits and function keys to be contiguous and in SDL's order: SDLK_c is 2
// past SDLK_a, so it gives Key::A + 2. Key::None marks a key that handleEvent drops.
Key keyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    case SDLK_SEMICOLON: return Key::Semicolon;
    case SDLK_QUOTE: return Key::Quote;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_BACKQUOTE: return Key::Backquote;
    default: return Key::None;
  }
}

// Face buttons are translated to compass positions. For a button not listed, out is left untouched
// and false tells handleEvent to queue nothing.
bool padButtonOf(Uint8 b, PadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = PadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = PadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = PadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
    default: return false;
  }
}

bool padAxisOf(Uint8 a, PadAxis& out) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = PadAxis::RightY; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return true;
    default: return false;
  }
}
}  // namespace

void sdlAccelToGravity(const float s[3], int orientation, float out[3]) {
  // SDL's axes belong to the device in its natural orientation (x right, y top, z toward the user)
  // and read the push away from the earth; ours are the landscape screen's, reading gravity.
  float x = s[0], y = s[1];
  // Turns the sample into the screen's axes before the sign change below. With the right side up,
  // a device at rest reads (9.80665, 0, 0); landscape makes that x = 0, y = 9.80665, and the
  // result is (0, -1, 0), gravity toward the bottom of the screen.
  switch (orientation) {
    case SDL_ORIENTATION_LANDSCAPE:          // turned so its right side is up
      x = -s[1];
      y = s[0];
      break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:  // left side up
      x = s[1];
      y = -s[0];
      break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
      x = -s[0];
      y = -s[1];
      break;
    // Portrait and unknown orientations keep the device's own axes.
    default: break;
  }
  out[0] = -x / SDL_STANDARD_GRAVITY;
  out[1] = -y / SDL_STANDARD_GRAVITY;
  // z is the same in every orientation, as the screen only turns about it. Lying face up, the
  // device reads +9.80665 here and gives -1.
  out[2] = -s[2] / SDL_STANDARD_GRAVITY;
}

void accelToGravityAtAngle(const float s[3], int angle, float out[3]) {
  int orientation = SDL_ORIENTATION_PORTRAIT;
  // The remainder of a negative number is negative in C++, so 360 is added and the remainder taken
  // again: -90 becomes 270, and 450 becomes 90. An angle that is not a quarter turn is treated as
  // portrait.
  switch (((angle % 360) + 360) % 360) {
    case 90: orientation = SDL_ORIENTATION_LANDSCAPE; break;
    case 180: orientation = SDL_ORIENTATION_PORTRAIT_FLIPPED; break;
    case 270: orientation = SDL_ORIENTATION_LANDSCAPE_FLIPPED; break;
    default: break;
  }
  sdlAccelToGravity(s, orientation, out);
}

// input is held by reference and must outlive this object. A null device turns off the queueing of
// window focus events.
SdlInput::SdlInput(InputModule& input, DeviceModule* device) : input_(input), device_(device) {}

SdlInput::~SdlInput() {
  // Handles are closed before the subsystems that own them are shut down.
  for (auto& [id, gc] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(gc));
  for (auto& [id, s] : sensors_) SDL_SensorClose(static_cast<SDL_Sensor*>(s));
  // SDL counts subsystem starts, so this is done only if openDevices succeeded, to balance its one
  // start.
  if (subsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

void SdlInput::openDevices() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    log::warning(std::string("input: no game controllers or sensors: ") + SDL_GetError());
    // subsystems_ stays false, so handleEvent ignores later hot-plug additions and the destructor
    // has no subsystem to quit.
    return;
  }
  subsystems_ = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) addController(i);
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    if (SDL_Sensor* s = SDL_SensorOpen(i)) {
      sensors_[int(SDL_SensorGetInstanceID(s))] = s;
      log::info(std::string("input: accelerometer '") + (SDL_SensorGetName(s) ? SDL_SensorGetName(s) : "?") + "'");
    }
  }
}

// index is SDL's device index, which shifts as devices come and go; the map and the queued events
// use the instance id, which stays with a pad while it is connected.
void SdlInput::addController(int index) {
  if (!SDL_IsGameController(index)) return;
  int instance = int(SDL_JoystickGetDeviceInstanceID(index));
  // SDL also sends an added event for pads present at start-up, which openDevices has already
  // opened; this keeps them from being opened and announced twice.
  if (controllers_.count(instance)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(index);
  if (!gc) return;
  instance = int(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)));
  controllers_[instance] = gc;
  InputEvent e;
  e.kind = InputEvent::PadAdded;
  e.id = instance;
  input_.queue(e);
  log::info(std::string("input: game controller '") + (SDL_GameControllerName(gc) ? SDL_GameControllerName(gc) : "?") + "' connected");
}

void SdlInput::setSize(int pw, int ph, int xw, int xh) {
  // At least 1, since the point sizes are divisors in handleEvent.
  pointsW_ = std::max(1, pw);
  pointsH_ = std::max(1, ph);
  pixelsW_ = std::max(1, xw);
  pixelsH_ = std::max(1, xh);
}

void SdlInput::sizes(int& pw, int& ph, int& xw, int& xh) const {
  pw = pointsW_, ph = pointsH_, xw = pixelsW_, xh = pixelsH_;
  if (auto* w = static_cast<SDL_Window*>(window_)) {
    SDL_GetWindowSize(w, &pw, &ph);
    SDL_GL_GetDrawableSize(w, &xw, &xh);
    // A window without a usable point size falls back to its pixel size, which makes the scale 1.
    if (pw <= 0 || ph <= 0) pw = xw, ph = xh;
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
}

// Gives the finger's existing slot, or the lowest free one when create is true; otherwise -1 for
// an unknown finger. With slots 0 and 2 held, a new finger gets 1.
int SdlInput::fingerSlot(int64_t touchId, int64_t fingerId, bool create) {
  auto key = std::make_pair(touchId, fingerId);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // Small ids, reused once free, as a touch screen's fingers would be numbered.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
  fingers_[key] = id;
  return id;
}

void SdlInput::handleEvent(const void* p) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(p);
  int pw, ph, xw, xh;
  // Read again for each event, so a resize or a move to a display of another density takes effect
  // at once.
  sizes(pw, ph, xw, xh);
  auto toPixels = [&](int x, int y) {
    // Scales points to pixels and flips y, which SDL counts from the top. With 800x480 points on
    // 1600x960 pixels, (100, 50) becomes (200, 859). At y = 480 the result would be -1, so it is
    // held at 0.
    return Vec2{float(x) * float(xw) / float(pw), std::max(0.0f, float(xh - 1) - float(y) * float(xh) / float(ph))};
  };
  InputEvent e;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped: a held key gives one down event and one up.
      if (ev.key.repeat) return;
      Key k = keyOf(ev.key.keysym.sym);
      if (k == Key::None) return;
      e.kind = InputEvent::KeyEvent;
      e.key = k;
      e.down = ev.type == SDL_KEYDOWN;
      input_.queue(e);
      return;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
      e.kind = InputEvent::PointerMove;
      e.pos = toPixels(ev.motion.x, ev.motion.y);
      input_.queue(e);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;
      int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
            : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) return;
      // The move goes first so that the pointer is already at the click's position when the button
      // changes, even if no motion event came before.
      e.kind = InputEvent::PointerMove;
      e.pos = toPixels(ev.button.x, ev.button.y);
      input_.queue(e);
      e.kind = InputEvent::PointerButton;
      e.button = b;
      e.down = ev.type == SDL_MOUSEBUTTONDOWN;
      input_.queue(e);
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
      // SDL reports reversed values under flipped ("natural") scrolling; the sign change undoes
      // that, so y = -1 becomes 1.
      float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      e.kind = InputEvent::Wheel;
      e.pos = {float(ev.wheel.x) * flip, float(ev.wheel.y) * flip};
      input_.queue(e);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse
      // Only a touch going down may claim a slot; a motion or lift from a finger not seen going
      // down is ignored.
      int id = fingerSlot(ev.tfinger.touchId, ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
      if (id < 0) return;
      e.kind = InputEvent::Finger;
      e.id = id;
      // Finger coordinates are fractions of the window, not points: (0.25, 0.25) on 1600x960
      // pixels gives (400, 720).
      e.pos = {ev.tfinger.x * float(xw), (1.0f - ev.tfinger.y) * float(xh)};
      e.phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      // The slot is freed only after e has its id, so the Ended event still carries it and the
      // next finger down may reuse it.
      if (ev.type == SDL_FINGERUP) fingers_.erase({ev.tfinger.touchId, ev.tfinger.fingerId});
      input_.queue(e);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added event, which is a device index; in the removed event below it is an instance
      // id, the key of controllers_.
      if (subsystems_) addController(ev.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(ev.cdevice.which);
      if (it != controllers_.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        controllers_.erase(it);
        log::info("input: game controller disconnected");
      }
      // Queued even if the pad was not open here.
      e.kind = InputEvent::PadRemoved;
      e.id = ev.cdevice.which;
      input_.queue(e);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!padButtonOf(ev.cbutton.button, e.padButton)) return;
      e.kind = InputEvent::PadButtonEvent;
      e.id = ev.cbutton.which;
      e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      input_.queue(e);
      return;
    case SDL_CONTROLLERAXISMOTION: {
      if (!padAxisOf(ev.caxis.axis, e.padAxis)) return;
      // SDL's range is lopsided: -32768 / 32767 is just below -1, hence the clamp. Triggers start
      // at 0, so they give 0 to 1.
      float v = std::clamp(float(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
      if (e.padAxis == PadAxis::LeftY || e.padAxis == PadAxis::RightY) v = -v;  // ours: y up
      e.kind = InputEvent::PadAxisEvent;
      e.id = ev.caxis.which;
      e.value = v;
      input_.queue(e);
      return;
    }
    case SDL_SENSORUPDATE: {
      // Once openDevices has opened an accelerometer, only samples from opened ones pass. With
      // none open every sensor event is taken, so synthetic events work without a device.
      if (!sensors_.empty() && !sensors_.count(ev.sensor.which)) return;
      float g[3];
      sdlAccelToGravity(ev.sensor.data, int(SDL_GetDisplayOrientation(0)), g);
      e.kind = InputEvent::Sensor;
      e.vec = {g[0], g[1], g[2]};
      input_.queue(e);
      return;
    }
    case SDL_WINDOWEVENT:
      // Queued with the rest, so a recording keeps the focus changes in their place among the keys.
      if (!device_) return;
      if (ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST && ev.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) return;
      e.kind = InputEvent::Focus;
      // down carries the new state: true for focus gained, false for lost.
      e.down = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      input_.queue(e);
      return;
    default:
      return;
  }
}

}  // namespace sf
