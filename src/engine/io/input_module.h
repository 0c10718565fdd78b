// The input state behind platform/input.h: fed by a backend (SDL) or by scenario scripts, rolled
// over once per frame. Backends queue their events, which are applied at the start of the next frame
// in order; scripts apply theirs at once (their lines run after the modules' frame start).
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/axes.h"
#include "engine/io/tilt.h"
#include "platform/input.h"
#include "platform/module.h"

namespace sf {

struct InputEvent {
  enum Kind { KeyEvent, PointerMove, PointerButton, Wheel, Finger, PadAdded, PadRemoved, PadButtonEvent, PadAxisEvent, Sensor, Focus };
  Kind kind = KeyEvent;
  Key key = Key::None;
  bool down = false;       // key or button pressed; Focus: gained
  int button = 0;          // pointer button, or pad button
  int id = 0;              // finger id or pad instance id
  Vec2 pos{};              // pixels, bottom-left origin (wheel: the delta)
  TouchPhase phase = TouchPhase::Began;
  PadButton padButton = PadButton::South;
  PadAxis padAxis = PadAxis::LeftX;
  float value = 0;         // pad axis value (-1..1, y up; triggers 0..1)
  Vec3 vec{};              // sensor reading in g, device convention of platform/input.h
};

class InputModule : public EngineModule {
 public:
  InputModule();
  ~InputModule() override;
  InputModule(const InputModule&) = delete;
  InputModule& operator=(const InputModule&) = delete;

  /// The most recently created module still alive, or null.
  static InputModule* current();

  const char* moduleName() const override { return "input"; }
  void beginFrame(Engine& e) override;
  void endFrame(Engine& e) override;
  void dump(nlohmann::json& out) const override;

  // --- feeding ---
  /// Queued until the next frame starts (backends).
  void queue(const InputEvent& ev) { queue_.push_back(ev); }
  /// Applied now (scripts, tests, and the frame start for queued events).
  void apply(const InputEvent& ev);
  /// Sees each queued event as the frame start applies it; false drops it (a replay playing back
  /// keeps the player's hands off, the recorder writes them down).
  void setQueueFilter(std::function<bool(const InputEvent&, bool fromScript)> f) { filter_ = std::move(f); }
  /// A script's input line: applied now, through the filter as a device's would be.
  void feed(const InputEvent& ev) {
    if (!filter_ || filter_(ev, true)) apply(ev);
  }
  /// Lets go of everything held (keys, buttons, fingers, pads' buttons and sticks, drags, scripted
  /// axes and tilt) without edges, and brings the smoothed axes and the tilt emulation to rest.
  void releaseAll();
  void keyEvent(Key k, bool down);
  void pointerMoved(Vec2 pos);
  void pointerButton(int button, bool down);
  void fingerEvent(int id, Vec2 pos, TouchPhase phase);
  /// A fixed accelerometer reading (the `tilt` command); replaces the sensor and the emulation.
  void setScriptedTilt(std::optional<Vec3> reading) { scriptedTilt_ = reading; }
  /// On-screen steering for a touch screen without a motion sensor: a finger that lands in the
  /// middle of the screen (clear of the thrust, climb and weapon buttons) drags the tilt like the mouse's
  /// right button. Off by default; ignored once a real sensor reading has arrived.
  void setFingerSteering(bool on) { fingerSteering_ = on; if (!on) steerFinger_ = -1; }
  bool fingerSteering() const { return fingerSteering_; }
  /// Holds a named axis at a value like a stick would (the `axis` command); 0 lets it go.
  void setAxisOverride(const std::string& name, float value);
  /// Rolls the frame over without an engine (tests): clears this frame's edges, applies the queue,
  /// then advances axes and tilt by dt.
  void step(float dt);

  TiltSettings& tiltSettings() { return tilt_.settings(); }

  // --- queries (platform/input.h) ---
  bool keyDown(Key k) const { return valid(k) && keyDown_[size_t(k)]; }
  bool key(Key k) const { return valid(k) && keyHeld_[size_t(k)]; }
  bool keyUp(Key k) const { return valid(k) && keyUp_[size_t(k)]; }
  bool anyKey() const { return keyHeld_.any(); }
  bool pointerDown(int b) const;
  bool pointer(int b) const;
  bool pointerUp(int b) const;
  Vec2 pointerPosition() const { return lastPointer_; }
  Vec2 scrollDelta() const { return scroll_; }
  bool mouseSeen() const { return mouseSeen_; }
  Vec2 mousePosition() const { return mouse_; }
  const std::vector<Touch>& touches() const { return fingers_; }
  bool touchScreen() const { return touchScreen_; }
  float axis(std::string_view name);
  float axisRaw(std::string_view name);
  int gamepadCount() const;
  bool padButtonDown(PadButton b, int pad) const;
  bool padButton(PadButton b, int pad) const;
  bool padButtonUp(PadButton b, int pad) const;
  float padAxis(PadAxis a, int pad) const;
  Vec3 acceleration();
  bool accelerometerPresent() const { return sensorSeen_ || scriptedTilt_.has_value(); }

 private:
  static bool valid(Key k) { return k > Key::None && k < Key::Count; }
  struct Pad {
    int instance = 0;
    bool connected = false;
    std::bitset<size_t(PadButton::Count)> held, down, up;
    std::array<float, size_t(PadAxis::Count)> axes{};
  };
  Pad* padByInstance(int instance);
  const Pad* padAt(int index) const;
  void setPadButton(Pad& p, PadButton b, bool down);
  void rollOver();
  void advance(float dt);
  void ensureAdvanced();
  float keyRaw(Key neg1, Key neg2, Key pos1, Key pos2) const;

  std::vector<InputEvent> queue_;
  std::function<bool(const InputEvent&, bool)> filter_;
  std::bitset<size_t(Key::Count)> keyHeld_, keyDown_, keyUp_;
  std::array<bool, 3> buttonHeld_{}, buttonDown_{}, buttonUp_{};
  // real fingers and the mouse finger, by id, in the order they began
  std::vector<Touch> fingers_;
  int fingersDownEvents_ = 0, fingersUpEvents_ = 0;  // this frame, real fingers only
  int realFingersHeld_ = 0;
  Vec2 mouse_{};
  Vec2 lastPointer_{};
  Vec2 scroll_{};
  bool mouseSeen_ = false;
  bool touchScreen_ = false;
  std::vector<Pad> pads_;  // by connection order; disconnected slots are reused
  AxisSmoother horizontal_, vertical_;
  std::map<std::string, float, std::less<>> axisOverride_;
  TiltEmulator tilt_;
  std::optional<Vec3> scriptedTilt_;
  Vec3 sensor_{0, 0, -1};
  bool sensorSeen_ = false;
  // right-button drag for the tilt emulation
  bool dragging_ = false;
  Vec2 dragStart_{};
  // finger steering: the finger that steers (-1: none) and where it landed
  bool fingerSteering_ = false;
  int steerFinger_ = -1;
  Vec2 steerStart_{}, steerAt_{};
  float frameDt_ = 0;
  bool advanced_ = true;
  uint64_t frames_ = 0;
};

}  // namespace sf
