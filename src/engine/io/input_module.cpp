// The input state: keys, pointer, fingers, gamepads, axes and the accelerometer.
#include "engine/io/input_module.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/io/device_module.h"
#include "engine/io/live.h"
#include "platform/device.h"

namespace sf {

namespace {
// Applied in advance() to the left stick alone; padAxis() hands out unfiltered values, so callers
// reading a pad axis directly still see small drift around the centre.
constexpr float kStickDeadZone = 0.2f;

const char* phaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "canceled";
  }
  return "?";
}
}  // namespace

// Registers the instance so current(), and through it the free functions in namespace input, can
// find it. The destructor must withdraw the same pointer, since the registry is given a bare
// `this`.
InputModule::InputModule() { LiveInstances<InputModule>::add(this); }

InputModule::~InputModule() { LiveInstances<InputModule>::remove(this); }

InputModule* InputModule::current() { return LiveInstances<InputModule>::current(); }

void InputModule::beginFrame(Engine& e) {
  step(e.clock().unscaledDelta);
}

// Runs one input frame. The old frame is closed first, so edges set by the queued events below
// survive until the next step. The queue is swapped out before the loop: anything queued while
// events are being applied waits for the next step and cannot disturb the iteration.
void InputModule::step(float dt) {
  frameDt_ = dt;
  rollOver();
  std::vector<InputEvent> q;
  q.swap(queue_);
  for (const InputEvent& ev : q)
    if (!filter_ || filter_(ev, false)) apply(ev);
}

// Drops held state silently: no up edges are set and touches vanish without an Ended phase. The
// finger counters are zeroed together with the list, and a late lift of a forgotten finger finds
// no entry in apply(), so realFingersHeld_ cannot go below zero that way. Pads stay connected,
// queued events stay queued, and the pointer position and sensorSeen_ are kept.
void InputModule::releaseAll() {
  keyHeld_.reset();
  keyDown_.reset();
  keyUp_.reset();
  buttonHeld_ = buttonDown_ = buttonUp_ = {};
  fingers_.clear();
  fingersDownEvents_ = fingersUpEvents_ = realFingersHeld_ = 0;
  scroll_ = {};
  for (Pad& p : pads_) {
    p.held.reset();
    p.down.reset();
    p.up.reset();
    p.axes = {};
  }
  axisOverride_.clear();
  scriptedTilt_.reset();
  dragging_ = false;
  steerFinger_ = -1;
  horizontal_.reset();
  vertical_.reset();
  tilt_.reset();
}

void InputModule::endFrame(Engine&) { ensureAdvanced(); }

void InputModule::rollOver() {
  ensureAdvanced();  // a frame nobody asked about still moves the axes and the tilt
  keyDown_.reset();
  keyUp_.reset();
  buttonDown_ = {};
  buttonUp_ = {};
  scroll_ = {};
  for (Pad& p : pads_) {
    p.down.reset();
    p.up.reset();
  }
  // Finished touches stay listed for the rest of the frame in which they ended, so readers can see
  // the final phase. They must be erased before the loop below, which would otherwise turn them
  // into Stationary touches that no later event ends.
  std::erase_if(fingers_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : fingers_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    t.beganThisFrame = false;
  }
  // Only the per-frame edge counts restart; realFingersHeld_ carries over because those fingers
  // are still down.
  fingersDownEvents_ = fingersUpEvents_ = 0;
  advanced_ = false;
  ++frames_;
}

// Moves the axes and the tilt at most once per frame, on the first request or at the end of the
// frame. Events applied after that still change held keys and edges, but reach the smoothed values
// only in the next frame.
void InputModule::ensureAdvanced() {
  if (advanced_) return;
  advanced_ = true;
  advance(frameDt_);
}

// Two keys for the same direction count once and opposite directions cancel: Right with D gives 1,
// Left with D gives 0.
float InputModule::keyRaw(Key neg1, Key neg2, Key pos1, Key pos2) const {
  float v = 0;
  if (key(pos1) || key(pos2)) v += 1;
  if (key(neg1) || key(neg2)) v -= 1;
  return v;
}

void InputModule::advance(float dt) {
  auto overrideOf = [this](const char* name) {
    auto it = axisOverride_.find(name);
    return it == axisOverride_.end() ? 0.0f : it->second;
  };
  // Compares by magnitude and keeps the sign; on a tie the first argument wins, here the scripted
  // value. A script at 0.5 against a stick at -0.7 yields -0.7.
  auto stronger = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
  // A scripted value is taken as it is; a stick loses its dead zone first.
  float sh = stronger(overrideOf("Horizontal"), applyDeadZone(padAxis(PadAxis::LeftX, -1), kStickDeadZone));
  float sv = stronger(overrideOf("Vertical"), applyDeadZone(padAxis(PadAxis::LeftY, -1), kStickDeadZone));
  horizontal_.update(dt, keyRaw(Key::Left, Key::A, Key::Right, Key::D), sh);
  vertical_.update(dt, keyRaw(Key::Down, Key::S, Key::Up, Key::W), sv);

  TiltInput in;
  // Only the arrow keys tilt vertically, while A and D still tilt sideways along with Left and
  // Right.
  in.keys = {keyRaw(Key::Left, Key::A, Key::Right, Key::D), keyRaw(Key::Down, Key::None, Key::Up, Key::None)};
  in.stick = {padAxis(PadAxis::RightX, -1), padAxis(PadAxis::RightY, -1)};
  in.dragging = dragging_;
  in.drag = mouse_ - dragStart_;
  // A steering finger replaces the mouse drag set above, and only until a real sensor has
  // reported.
  if (steerFinger_ >= 0 && !sensorSeen_) {
    // In the layout's 800 x 480 pixels, so a drag feels the same on a phone and a big tablet.
    const float h = float(std::max(1, device::screenHeight()));
    in.dragging = true;
    // Scales by height alone: on a screen 1080 pixels high, a drag of 225 pixels becomes 225 * 480
    // / 1080 = 100. The lower bound of 1 on the height keeps the division valid when no size is
    // known.
    in.drag = (steerAt_ - steerStart_) * (480.0f / h);
  }
  tilt_.update(dt, in);
}

// Like the other event helpers below, applies at once and bypasses both the queue and filter_. The
// resulting edges belong to the current frame and are cleared by the next rollOver().
void InputModule::keyEvent(Key k, bool down) {
  InputEvent e;
  e.kind = InputEvent::KeyEvent;
  e.key = k;
  e.down = down;
  apply(e);
}

void InputModule::pointerMoved(Vec2 pos) {
  InputEvent e;
  e.kind = InputEvent::PointerMove;
  e.pos = pos;
  apply(e);
}

void InputModule::pointerButton(int button, bool down) {
  InputEvent e;
  e.kind = InputEvent::PointerButton;
  e.button = button;
  e.down = down;
  apply(e);
}

void InputModule::fingerEvent(int id, Vec2 pos, TouchPhase phase) {
  InputEvent e;
  e.kind = InputEvent::Finger;
  e.id = id;
  e.pos = pos;
  e.phase = phase;
  apply(e);
}

// Zero removes the entry, so an absent override and a zero one are the same thing. Other values
// are limited to -1..1: 3 is stored as 1. Names besides Horizontal and Vertical are read back
// unsmoothed by axis().
void InputModule::setAxisOverride(const std::string& name, float value) {
  if (value == 0) axisOverride_.erase(name);
  else axisOverride_[name] = std::clamp(value, -1.0f, 1.0f);
}

InputModule::Pad* InputModule::padByInstance(int instance) {
  for (Pad& p : pads_)
    if (p.connected && p.instance == instance) return &p;
  return nullptr;
}

// The index counts connected pads in slot order, so it is not a stable identity: when pad 0 of
// three disconnects, the former pad 1 answers to index 0. Events therefore use the instance id
// instead.
const InputModule::Pad* InputModule::padAt(int index) const {
  int n = 0;
  for (const Pad& p : pads_)
    if (p.connected && n++ == index) return &p;
  return nullptr;
}

// Edges are set only on a real change, so repeated reports of the same state do nothing. A press
// and release within one frame leaves both down and up set with held false, so a quick tap is not
// lost.
void InputModule::setPadButton(Pad& p, PadButton b, bool down) {
  size_t i = size_t(b);
  if (down && !p.held[i]) {
    p.held[i] = true;
    p.down[i] = true;
  } else if (!down && p.held[i]) {
    p.held[i] = false;
    p.up[i] = true;
  }
}

void InputModule::apply(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::KeyEvent: {
      if (!valid(ev.key)) return;
      size_t i = size_t(ev.key);
      // Key repeats arrive with the key already held and are dropped here, so keyDown_ marks only
      // the first press.
      if (ev.down && !keyHeld_[i]) {
        keyHeld_[i] = true;
        keyDown_[i] = true;
      } else if (!ev.down && keyHeld_[i]) {
        keyHeld_[i] = false;
        keyUp_[i] = true;
      }
      return;
    }
    case InputEvent::PointerMove:
      mouse_ = ev.pos;
      lastPointer_ = ev.pos;
      mouseSeen_ = true;
      for (Touch& t : fingers_)
        if (t.fingerId == kMouseFinger && t.phase != TouchPhase::Ended) {
          // Several moves in one frame add up: 10 to 14 to 17 gives a delta of 7. A touch that
          // began this frame keeps Began even when it moves, so its start is not hidden from
          // readers.
          t.deltaPosition += ev.pos - t.position;
          t.position = ev.pos;
          if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        }
      return;
    case InputEvent::PointerButton: {
      if (ev.button < 0 || ev.button > 2) return;
      size_t b = size_t(ev.button);
      // A repeated state is ignored; without this, a second press report would start a second
      // mouse touch and restart the drag.
      if (ev.down == buttonHeld_[b]) return;
      buttonHeld_[b] = ev.down;
      (ev.down ? buttonDown_ : buttonUp_)[b] = true;
      lastPointer_ = mouse_;
      mouseSeen_ = true;
      // The left button also appears as a touch, re-entering apply() with the mouse's own finger
      // id. That id is not counted as a real finger, because buttonDown_, buttonHeld_ and
      // buttonUp_ already cover it.
      if (b == 0) fingerEvent(kMouseFinger, mouse_, ev.down ? TouchPhase::Began : TouchPhase::Ended);
      if (b == 1) {
        dragging_ = ev.down;
        dragStart_ = mouse_;
      }
      return;
    }
    case InputEvent::Wheel:
      scroll_ += ev.pos;
      return;
    case InputEvent::Finger: {
      const bool real = ev.id != kMouseFinger;
      // Looks for a live touch only. The same id may also have a finished entry from earlier in
      // this frame, which must not be revived or moved.
      auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Touch& t) {
        return t.fingerId == ev.id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
      });
      if (real) lastPointer_ = ev.pos;
      if (real && fingerSteering_) {
        const float w = float(std::max(1, device::screenWidth()));
        // Steering starts only in the middle band, strictly between 576 and 1344 on a screen 1920
        // wide, and one finger at a time. Once chosen, the finger is followed wherever it goes,
        // and it is still recorded as an ordinary touch below.
        if (ev.phase == TouchPhase::Began && steerFinger_ < 0 && ev.pos.x > 0.30f * w && ev.pos.x < 0.70f * w) {
          steerFinger_ = ev.id;
          steerStart_ = steerAt_ = ev.pos;
        } else if (ev.id == steerFinger_) {
          steerAt_ = ev.pos;
          if (ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Canceled) steerFinger_ = -1;
        }
      }
      if (ev.phase == TouchPhase::Began) {
        if (real) touchScreen_ = true;
        if (it != fingers_.end()) {  // a finger we never saw lift: lift it now
          it->phase = TouchPhase::Canceled;
          // Balances the increment made when that finger first landed, as the new touch counts
          // itself again below. The cancelled entry stays until the next rollOver(), so the id can
          // appear twice in touches() for one frame.
          if (real) --realFingersHeld_;
        }
        Touch t;
        t.fingerId = ev.id;
        t.position = ev.pos;
        t.phase = TouchPhase::Began;
        t.beganThisFrame = true;
        // May reallocate the list and invalidate `it`, which is why the old touch is dealt with
        // first.
        fingers_.push_back(t);
        if (real) {
          ++realFingersHeld_;
          ++fingersDownEvents_;
        }
      } else if (it != fingers_.end()) {
        it->deltaPosition += ev.pos - it->position;
        it->position = ev.pos;
        if (ev.phase == TouchPhase::Moved || ev.phase == TouchPhase::Stationary) {
          if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else {
          // A cancelled finger still counts as a pointer release through fingersUpEvents_. If it
          // also landed this frame, pointerDown(0) and pointerUp(0) are both true.
          it->phase = ev.phase == TouchPhase::Canceled ? TouchPhase::Canceled : TouchPhase::Ended;
          if (real) {
            --realFingersHeld_;
            ++fingersUpEvents_;
          }
        }
      }
      return;
    }
    case InputEvent::PadAdded: {
      if (padByInstance(ev.id)) return;
      // Reuses the first free slot, so a pad that reconnects may come back at a lower index than
      // the pads added after the old one.
      auto slot = std::find_if(pads_.begin(), pads_.end(), [](const Pad& p) { return !p.connected; });
      if (slot == pads_.end()) slot = pads_.insert(pads_.end(), Pad{});
      *slot = Pad{};
      slot->instance = ev.id;
      slot->connected = true;
      return;
    }
    case InputEvent::PadRemoved:
      if (Pad* p = padByInstance(ev.id)) {
        // Buttons held at unplugging are turned into up edges, which the any-pad form of
        // padButtonUp() still reports this frame even though the pad is no longer connected.
        p->up |= p->held;
        p->held.reset();
        p->axes = {};
        p->connected = false;
      }
      return;
    case InputEvent::PadButtonEvent:
      if (Pad* p = padByInstance(ev.id)) setPadButton(*p, ev.padButton, ev.down);
      return;
    case InputEvent::PadAxisEvent:
      if (Pad* p = padByInstance(ev.id)) {
        p->axes[size_t(ev.padAxis)] = ev.value;
        // Triggers double as buttons, with a little hysteresis against flutter.
        PadButton b;
        if (ev.padAxis == PadAxis::LeftTrigger) b = PadButton::LeftTrigger;
        else if (ev.padAxis == PadAxis::RightTrigger) b = PadButton::RightTrigger;
        else return;
        // A value of 0.6 presses, 0.45 then changes nothing, and 0.39 releases. Starting from
        // rest, 0.45 does not press either.
        if (ev.value > 0.5f) setPadButton(*p, b, true);
        else if (ev.value < 0.4f) setPadButton(*p, b, false);
      }
      return;
    case InputEvent::Sensor:
      sensor_ = ev.vec;
      // The first reading switches acceleration() from the emulated tilt to the sensor;
      // releaseAll() does not switch it back.
      sensorSeen_ = true;
      return;
    case InputEvent::Focus:
      if (DeviceModule* d = DeviceModule::current()) d->setFocus(ev.down);
      return;
  }
}

// Button 0 merges the mouse with real fingers, so touch and mouse users share one query. Buttons 1
// and 2 come from the mouse alone.
bool InputModule::pointerDown(int b) const {
  if (b < 0 || b > 2) return false;
  return buttonDown_[size_t(b)] || (b == 0 && fingersDownEvents_ > 0);
}

bool InputModule::pointer(int b) const {
  if (b < 0 || b > 2) return false;
  return buttonHeld_[size_t(b)] || (b == 0 && realFingersHeld_ > 0);
}

bool InputModule::pointerUp(int b) const {
  if (b < 0 || b > 2) return false;
  return buttonUp_[size_t(b)] || (b == 0 && fingersUpEvents_ > 0);
}

float InputModule::axis(std::string_view name) {
  ensureAdvanced();
  if (name == "Horizontal") return horizontal_.value();
  if (name == "Vertical") return vertical_.value();
  auto it = axisOverride_.find(name);
  return it == axisOverride_.end() ? 0.0f : it->second;
}

float InputModule::axisRaw(std::string_view name) {
  ensureAdvanced();
  if (name == "Horizontal") return horizontal_.raw();
  if (name == "Vertical") return vertical_.raw();
  auto it = axisOverride_.find(name);
  return it == axisOverride_.end() ? 0.0f : it->second;
}

int InputModule::gamepadCount() const {
  return int(std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.connected; }));
}

bool InputModule::padButtonDown(PadButton b, int pad) const {
  if (size_t(b) >= size_t(PadButton::Count)) return false;
  if (pad >= 0) {
    const Pad* p = padAt(pad);
    return p && p->down[size_t(b)];
  }
  return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.down[size_t(b)]; });
}

bool InputModule::padButton(PadButton b, int pad) const {
  if (size_t(b) >= size_t(PadButton::Count)) return false;
  if (pad >= 0) {
    const Pad* p = padAt(pad);
    return p && p->held[size_t(b)];
  }
  return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.held[size_t(b)]; });
}

bool InputModule::padButtonUp(PadButton b, int pad) const {
  if (size_t(b) >= size_t(PadButton::Count)) return false;
  if (pad >= 0) {
    const Pad* p = padAt(pad);
    return p && p->up[size_t(b)];
  }
  return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.up[size_t(b)]; });
}

// A negative pad asks all connected pads and returns the value furthest from zero with its sign:
// 0.5 and -0.7 give -0.7. An index with no pad behind it gives 0.
float InputModule::padAxis(PadAxis a, int pad) const {
  if (size_t(a) >= size_t(PadAxis::Count)) return 0;
  if (pad >= 0) {
    const Pad* p = padAt(pad);
    return p ? p->axes[size_t(a)] : 0.0f;
  }
  float best = 0;
  for (const Pad& p : pads_)
    if (p.connected && std::fabs(p.axes[size_t(a)]) > std::fabs(best)) best = p.axes[size_t(a)];
  return best;
}

// A scripted tilt wins over the sensor, and the sensor over the emulation. Only the emulated
// reading depends on this frame's advance, so only that path asks for it.
Vec3 InputModule::acceleration() {
  if (scriptedTilt_) return *scriptedTilt_;
  if (sensorSeen_) return sensor_;
  ensureAdvanced();
  return tilt_.reading();
}

// Being const, this cannot trigger the frame's advance: axes and emulated tilt show the last
// computed values. The choice of tilt source must stay in the same order as in acceleration().
void InputModule::dump(nlohmann::json& out) const {
  auto& keys = out["keysHeld"] = nlohmann::json::array();
  for (size_t i = 1; i < size_t(Key::Count); ++i)
    if (keyHeld_[i]) keys.push_back(keyName(Key(i)));
  out["pointer"] = {lastPointer_.x, lastPointer_.y};
  auto& t = out["touches"] = nlohmann::json::array();
  for (const Touch& f : fingers_)
    t.push_back({{"id", f.fingerId}, {"position", {f.position.x, f.position.y}}, {"phase", phaseName(f.phase)}});
  out["gamepads"] = gamepadCount();
  out["axes"] = {{"Horizontal", horizontal_.value()}, {"Vertical", vertical_.value()}};
  Vec3 a = scriptedTilt_ ? *scriptedTilt_ : sensorSeen_ ? sensor_ : tilt_.reading();
  out["acceleration"] = {a.x, a.y, a.z};
  out["tiltSource"] = scriptedTilt_ ? "script" : sensorSeen_ ? "sensor" : "emulated";
}

//------------------------------------------------------------------------------------------------
// platform/input.h
//------------------------------------------------------------------------------------------------
namespace input {
namespace {
// Looked up on every call, so the functions below follow the current module and fall back to
// neutral values when there is none.
InputModule* M() { return InputModule::current(); }
}  // namespace

bool keyDown(Key k) { auto* m = M(); return m && m->keyDown(k); }
bool key(Key k) { auto* m = M(); return m && m->key(k); }
bool keyUp(Key k) { auto* m = M(); return m && m->keyUp(k); }
bool anyKey() { auto* m = M(); return m && m->anyKey(); }
bool pointerDown(int b) { auto* m = M(); return m && m->pointerDown(b); }
bool pointer(int b) { auto* m = M(); return m && m->pointer(b); }
bool pointerUp(int b) { auto* m = M(); return m && m->pointerUp(b); }
Vec2 pointerPosition() { auto* m = M(); return m ? m->pointerPosition() : Vec2{}; }
Vec2 scrollDelta() { auto* m = M(); return m ? m->scrollDelta() : Vec2{}; }

// Returns a reference to the module's own list, not a snapshot; the static empty list gives the
// fallback something that outlives the call.
const std::vector<Touch>& touches() {
  static const std::vector<Touch> none;
  auto* m = M();
  return m ? m->touches() : none;
}
int touchCount() { return int(touches().size()); }
// An index out of range yields a default touch, not an error. The reference may dangle once the
// list changes, so copy the touch to keep it across frames.
const Touch& touch(int index) {
  static const Touch none{};
  const auto& t = touches();
  return index >= 0 && index < int(t.size()) ? t[size_t(index)] : none;
}
bool touchScreen() { auto* m = M(); return m && m->touchScreen(); }

float axis(std::string_view name) { auto* m = M(); return m ? m->axis(name) : 0.0f; }
float axisRaw(std::string_view name) { auto* m = M(); return m ? m->axisRaw(name) : 0.0f; }

int gamepadCount() { auto* m = M(); return m ? m->gamepadCount() : 0; }
bool padButtonDown(PadButton b, int pad) { auto* m = M(); return m && m->padButtonDown(b, pad); }
bool padButton(PadButton b, int pad) { auto* m = M(); return m && m->padButton(b, pad); }
bool padButtonUp(PadButton b, int pad) { auto* m = M(); return m && m->padButtonUp(b, pad); }
float padAxis(PadAxis a, int pad) { auto* m = M(); return m ? m->padAxis(a, pad) : 0.0f; }

// Without a module the fallback is a unit vector along -z, not zero, so callers that normalise it
// still get a direction.
Vec3 acceleration() { auto* m = M(); return m ? m->acceleration() : Vec3(0, 0, -1); }
bool accelerometerPresent() { auto* m = M(); return m && m->accelerometerPresent(); }
}  // namespace input

}  // namespace sf
