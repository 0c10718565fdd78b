/*
 * Each step adds thrust, folds the tilt reading into the stored angles and blends the rotation
 * toward them.
 */
#include "game/scripted/PlayerControls.h"

#include "platform/device.h"
#include "platform/input.h"
#include "platform/physics.h"

using namespace sf;

namespace scripted {

void PlayerControls::onCreate() {
  device::setOrientation(horizontalOrientation ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
}

void PlayerControls::onStep() {
  auto* body = getComponent<Rigidbody>();
  if (!body) return;
  body->addRelativeForce({0, 0, normalizedSpeed * forwardForce});
  Vec3 a = input::acceleration();
  euler.y += a.x * turnSpeed;
  // Closes a fifth of the gap per step: toward 50 degrees, 0 becomes 10, then 18.
  euler.z = lerp(euler.z, -a.x * maxTurnLean, 0.2f);
  euler.x = lerp(euler.x, a.y * maxTilt, 0.2f);
  // The default sensitivity clamps to 1, which applies the target attitude whole.
  object().setRotation(nlerp(object().rotation(), fromEuler(euler), clamp01(sensitivity)));
}

}  // namespace scripted
