// Axis smoothing and the tilt emulation.
#include <cmath>

#include "engine/io/axes.h"
#include "engine/io/tilt.h"

namespace sf {

// Input at or inside the dead zone gives 0; the rest is stretched back over 0 to 1 with its sign
// kept. With a dead zone of 0.15, -0.575 becomes -(0.425 / 0.85) = -0.5.
float applyDeadZone(float v, float deadZone) {
  float a = std::fabs(v);
  if (a <= deadZone) return 0;
  float out = std::min(1.0f, (a - deadZone) / (1.0f - deadZone));
  return v < 0 ? -out : out;
}

void AxisSmoother::update(float dt, float keys, float s) {
  dt = std::max(dt, 0.0f);
  if (keys != 0) {
    // Without this, a reversal from 1 to -1 would first have to ramp down through the positive
    // half.
    if (settings.snap && keyValue_ != 0 && (keyValue_ > 0) != (keys > 0)) keyValue_ = 0;
    keyValue_ = moveTowards(keyValue_, keys, settings.sensitivity * dt);
  } else {
    keyValue_ = moveTowards(keyValue_, 0.0f, settings.gravity * dt);
  }
  // The larger magnitude wins and a tie goes to the keys. The stick never changes keyValue_, so
  // the key ramp carries on underneath it.
  value_ = std::fabs(s) > std::fabs(keyValue_) ? s : keyValue_;
  raw_ = std::fabs(s) > std::fabs(keys) ? s : keys;
}

void TiltEmulator::update(float dt, const TiltInput& in) {
  const TiltSettings& s = settings_;
  Vec2 target = in.keys * s.keyAngle;
  Vec2 stick{applyDeadZone(in.stick.x, 0.15f), applyDeadZone(in.stick.y, 0.15f)};
  target += stick * s.stickAngle;
  if (in.dragging) target += in.drag * s.dragDegreesPerPixel;
  // Keys, stick and drag add up, so each axis of the sum is held to the largest single limit.
  float lim = std::max({s.keyAngle, s.stickAngle, s.dragMaxAngle});
  target.x = std::clamp(target.x, -lim, lim);
  target.y = std::clamp(target.y, -lim, lim);
  // Exponential approach: the same path at any frame rate.
  float k = 1.0f - std::exp(-s.response * std::max(dt, 0.0f));
  roll_ += (target.x - roll_) * k;
  pitch_ += (target.y - pitch_) * k;
  // The exponential approach never quite reaches its target, so a tiny remainder is set to exactly
  // 0.
  if (std::fabs(roll_) < 1e-4f && target.x == 0) roll_ = 0;
  if (std::fabs(pitch_) < 1e-4f && target.y == 0) pitch_ = 0;
}

Vec3 TiltEmulator::reading() const {
  float r = roll_ * kDegToRad, p = pitch_ * kDegToRad;
  // A vector of length 1; no roll and no pitch give (0, 0, -1).
  return {std::sin(r) * std::cos(p), std::sin(p), -std::cos(r) * std::cos(p)};
}

}  // namespace sf
