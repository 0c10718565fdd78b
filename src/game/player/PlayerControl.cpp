#include "game/player/PlayerControl.h"

#include <cmath>

#include "game/player/WeaponLauncher.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "platform/input.h"

using namespace sf;

void PlayerControl::onCreate() {
  myTransform = &object();
  euler = object().eulerAngles();
  if (!m_WeaponLauncher)
    if (Object* o = findObject("Player/weapon/Missile")) m_WeaponLauncher = o->getComponent<WeaponLauncher>();
  if (!b_WeaponLauncher)
    if (Object* o = findObject("Player/weapon/Bullet")) b_WeaponLauncher = o->getComponent<WeaponLauncher>();
  initAccel = input::acceleration();
  // The health display and the smoke emitter are set up with the player's damage handling.
  GlobalGameState::loadAllowance(GlobalEngine::currentScene);
}

void PlayerControl::addThrust(Vec3 localForce) {
  if (float t = thrustQuantum(); t > 0) thrustAsked += length(localForce) / t;
  if (auto* body = getComponent<Rigidbody>()) body->addRelativeForce(localForce, ForceMode::Force);
}

void PlayerControl::shoot(const Ref<WeaponLauncher>& launcher) {
  if (WeaponLauncher* l = launcher.get()) l->Shoot();
}

void PlayerControl::SetTriggerState(bool isPressed, bool isForward) {
  if (!isPressed) return;
  float t = thrustQuantum();
  addThrust(isForward ? Vec3(0, 0, t) : Vec3(0, 0, -0.5f * t));
}

void PlayerControl::onFrame() {
  if (isButtonPressed) SetTriggerState(true, isForwardPressed);
  if (GoUp) addThrust({0, thrustQuantum(), 0});
  if (isFiringBullets) shoot(b_WeaponLauncher);
  if (isFiringGuideMisseles) shoot(gm_WeaponLauncher);
  if (isFiringMissele) shoot(m_WeaponLauncher);
  // The out-of-ammunition failure check comes with the player's damage handling.
  if (input::keyDown(Key::L) || input::padButtonDown(PadButton::RightStick)) levelling = true;
}

void PlayerControl::ControlByTouch(TouchController* ctrl, GlobalGameState*) {
  if (!ctrl) return;
  auto pressed = [&](int i) {
    TouchZone* z = ctrl->getZone(i);
    return z && z->pressed();
  };
  bool fwd = pressed(GlobalGameState::ZONE_FORWARD), back = pressed(GlobalGameState::ZONE_BACKWARD);
  bool rockets = pressed(GlobalGameState::ZONE_MISSILE), gun = pressed(GlobalGameState::ZONE_BULLET);
  bool guided = pressed(GlobalGameState::ZONE_GUIDEMISSILE);
  SetTriggerState(fwd, true);
  SetTriggerState(back, false);
  if (rockets) shoot(m_WeaponLauncher);
  if (gun) shoot(b_WeaponLauncher);
  if (guided) shoot(gm_WeaponLauncher);
}

void PlayerControl::onStep() {
  Vec3 a = input::acceleration() - initAccel;
  float h = time::delta();
  euler.y += a.x * turnSpeed;
  euler.z = lerp(euler.z, -a.x * maxTurnLean, h);
  euler.x = steerPitch(a.y, h);
  Object& self = *myTransform;
  self.setRotation(nlerp(self.rotation(), fromEuler(euler), sensitivity));
  Vec3 p = self.position();
  float y = std::clamp(p.y, kMinAltitude, kMaxAltitude);
  if (y != p.y) self.setPosition({p.x, y, p.z});
}

float PlayerControl::steerPitch(float tiltY, float h) {
  if (!pitchTrim || input::accelerometerPresent()) return lerp(euler.x, tiltY * maxTilt, h);
  // Trimmed: the tilt moves the nose at a rate and the nose stays where it is left.
  float pitch = std::remainder(euler.x, 360.0f);
  if (std::abs(tiltY) > 1e-3f) {
    levelling = false;
    return std::clamp(pitch + tiltY * maxTilt * h, -kMaxTrimPitch, kMaxTrimPitch);
  }
  if (!levelling) return pitch;
  pitch = lerp(pitch, 0.0f, std::min(1.0f, 5 * h));
  if (std::abs(pitch) < 0.05f) {
    levelling = false;
    pitch = 0;
  }
  return pitch;
}
