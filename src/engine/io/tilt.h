// An emulated accelerometer for machines without one: keys, a stick or a mouse drag tilt a virtual
// device, which follows smoothly and returns to level when let go. The reading follows the device
// convention of platform/input.h: level reads (0, 0, -1).
#pragma once

#include "platform/math.h"

namespace sf {

struct TiltSettings {
  // A held key tilts the device this far: about 80 degrees a second of turn with the game's default
  // turn speed, which is easy to aim with; holding longer does not tilt further.
  float keyAngle = 9;          // degrees
  float stickAngle = 20;       // degrees at full deflection of the right stick
  float dragDegreesPerPixel = 0.12f;
  float dragMaxAngle = 25;     // degrees
  float response = 7;          // per second: how quickly the device follows and returns to rest
};

struct TiltInput {
  Vec2 keys{};   // -1..1 each: x right edge down (+) or up (-), y top edge away (+) or toward (-)
  Vec2 stick{};  // -1..1, y up
  bool dragging = false;
  Vec2 drag{};   // pixels from where the drag started, y up
};

class TiltEmulator {
 public:
  void update(float dt, const TiltInput& in);
  /// Gravity in device axes, in g.
  Vec3 reading() const;
  /// Current roll (right edge down) and pitch (top edge away) in degrees.
  Vec2 angles() const { return {roll_, pitch_}; }
  void reset() { roll_ = pitch_ = 0; }
  TiltSettings& settings() { return settings_; }

 private:
  TiltSettings settings_;
  float roll_ = 0, pitch_ = 0;
};

}  // namespace sf
