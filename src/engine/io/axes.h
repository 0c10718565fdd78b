// Smoothing of a named axis: keys ramp it toward ±1 and let it fall back; a stick sets it at once.
#pragma once

namespace sf {

struct AxisSettings {
  float sensitivity = 3;  // units per second toward a held key's direction
  float gravity = 3;      // units per second back to 0 with no key
  bool snap = true;       // pressing the opposite way jumps through 0 first
};

class AxisSmoother {
 public:
  /// keys: -1, 0 or 1 from the keyboard; analogue: -1..1 from a stick (dead zone already taken out).
  void update(float dt, float keys, float analogue);
  float value() const { return value_; }
  float raw() const { return raw_; }
  void reset() { value_ = raw_ = keyValue_ = 0; }
  AxisSettings settings;

 private:
  float value_ = 0;
  float keyValue_ = 0;
  float raw_ = 0;
};

/// A stick value with the dead zone taken out, rescaled so the first movement past it starts at 0.
float applyDeadZone(float v, float deadZone);

}  // namespace sf
