/*
 * Moves the jet once per physics step in one of two ways: Sangsung puts the body to sleep and
 * shifts the object directly, otherwise the body is woken and its velocity eased toward the
 * heading.
 */
#include "game/enemies/FlightSystem.h"

#include "game/damage/DamageManager.h"
#include "game/enemies/WeaponController.h"
#include "game/enemies/air_probe.h"

using namespace sf;

void FlightSystem::onStart() {
  DamageManage = getComponent<DamageManager>();
  WeaponControl = getComponent<WeaponController>();
  myRigidbody = getComponent<Rigidbody>();
}

void FlightSystem::SpeedUp() { MoveSpeed = lerp(MoveSpeed, SpeedMax, 10 * time::delta()); }

void FlightSystem::onStep() {
  const float t = time::delta();
  Rigidbody* rb = myRigidbody.get();
  Object& self = object();
  if (Sangsung) {
    if (rb) rb->sleep();
    self.translate(self.forward() * (40 * t), Space::World);
    return;
  }
  if (!rb) return;
  rb->wakeUp();
  Vec3 v{0, 0, 0};
  if (FollowTarget) {
    positionTarget = lerp(positionTarget, PositionTarget, t * DampingTarget);
    // The goal's offset in the jet's own axes sets small pitch and roll corrections on top of the
    // turn.
    const Vec3 r = normalize(self.inverseTransformPoint(positionTarget));
    mainRot = air::lookOr(positionTarget - self.position(), self.rotation());
    Quat q = nlerp(self.rotation(), mainRot, t * RotationSpeed);
    q = q * fromEuler(Vec3(-r.y * rely, 0, -r.x * relx));
    self.setRotation(q);
    v = (q * kForward) * (Speed + MoveSpeed);
  }
  rb->setVelocity(lerp(rb->velocity(), v, t * 10));
  yaw = lerp(yaw, 0.0f, t);
  // The bonus decays to Speed, not zero, so cruising settles at twice Speed: 100 with the default
  // 50.
  MoveSpeed = lerp(MoveSpeed, Speed, t);
}
