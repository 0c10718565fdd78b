/*
 * Flies attack passes as a four-state machine. Each frame measures the offset, horizontal distance
 * and off-nose angle to the target, and the state's step then uses those values. Attack closes in
 * with the launcher armed, Idle flies straight on to gain room, Turn swings round on the spot, and
 * Attack follows again. An obstacle seen by the probes switches any of these to Avoid, which
 * returns through Idle.
 */
#include "game/enemies/HelicopterBehaviourF.h"

#include "game/enemies/ShootGuideMissile.h"
#include "game/enemies/air_probe.h"

using namespace sf;

void HelicopterBehaviourF::onCreate() {
  sgm = getComponent<ShootGuideMissile>();
  if (!Target) Target = findObject("Player");
}

void HelicopterBehaviourF::arm(bool on) {
  // Without its launcher the helicopter still flies its passes; it just has nothing to fire.
  if (ShootGuideMissile* s = sgm.get()) s->shootable = on;
}

void HelicopterBehaviourF::flyForward() {
  Object& self = object();
  self.translate(self.forward() * (moveSpeed * time::delta()), Space::World);
}

void HelicopterBehaviourF::onFrame() {
  Object* t = Target.get();
  if (!t) return;
  Object& self = object();
  const Vec3 me = self.position(), them = t->position();
  deltaPos = them - me;
  deltaPos1 = Vec3(deltaPos.x, 0, deltaPos.z);
  dist = distance(me, them);
  distY = distance(Vec3(me.x, 0, me.z), Vec3(them.x, 0, them.z));
  angle = sf::angle(self.forward(), deltaPos1);
  switch (heliState) {
    case HeliState::Attack: attackStep(); break;
    case HeliState::Idle: idleStep(); break;
    case HeliState::Turn: turnStep(); break;
    case HeliState::Avoid: avoidStep(); break;
  }
}

// Drifts away from the target's height at UDSpeed until 20 units apart: from 5 above, at 3 per
// second, that takes 5 seconds.
void HelicopterBehaviourF::separate() {
  Object* t = Target.get();
  if (!t) return;
  Object& self = object();
  const float h = self.position().y - t->position().y;
  const float step = UDSpeed * time::delta();
  if (h > 0 && h < kHeightBand) self.translate(self.up() * step, Space::World);
  else if (-h > 0 && -h < kHeightBand) self.translate(-self.up() * step, Space::World);
}

// The downward probe is tried only when the way ahead is free. A projectile ends the caller's
// frame too, but leaves the state alone, so the helicopter does not swerve from missiles.
bool HelicopterBehaviourF::probeBlocked() {
  Object& self = object();
  const Vec3 me = self.position();
  bool struck = air::probe(self, me, self.forward(), kForwardProbe, &hit);
  if (!struck) struck = air::probe(self, me, -kUp, kDownProbe, &hit);
  if (!struck) return false;
  if (!air::isProjectileTag(hit.tag)) heliState = HeliState::Avoid;
  return true;
}

void HelicopterBehaviourF::attackStep() {
  separate();
  if (probeBlocked()) {
    arm(false);
    return;
  }
  // At the default speed and idleTime the straight leg that follows covers about 100 units before
  // the helicopter turns back.
  if (distY < kBreakOffDistance || angle > kBreakOffAngle) {
    arm(false);
    heliState = HeliState::Idle;
    initIdleTime = float(time::now());
    return;
  }
  Object& self = object();
  deltaPos1 = normalize(deltaPos1);
  const Quat look = air::lookOr(deltaPos1, self.rotation());
  self.setRotation(nlerp(self.rotation(), look, angularSpeed * time::delta()));
  flyForward();
  arm(true);
}

void HelicopterBehaviourF::idleStep() {
  separate();
  arm(false);
  if (probeBlocked()) return;
  if (float(time::now()) - initIdleTime > idleTime) {
    heliState = HeliState::Turn;
    return;
  }
  flyForward();
}

void HelicopterBehaviourF::turnStep() {
  separate();
  arm(false);
  if (probeBlocked()) return;
  // Turning stops at 20 degrees, well inside the 60 that break off an attack, so the new pass is
  // not dropped at once. From 180 degrees it takes 3.2 seconds.
  if (angle > kTurnBackAngle) object().rotate(kUp, kTurnRate * time::delta(), Space::Self);
  else heliState = HeliState::Attack;
}

void HelicopterBehaviourF::avoidStep() {
  arm(false);
  Object& self = object();
  const Vec3 me = self.position();
  const float now = float(time::now()), dt = time::delta();
  if (air::probe(self, me, self.forward(), kForwardProbe, &hit)) {
    if (air::isProjectileTag(hit.tag)) return;
    initTurnTime = now;
    // Away from the side that is blocked: left when the right-hand probe meets something.
    const bool rightBlocked = air::probe(self, me, self.right(), kRightProbe, &hit1);
    self.rotate(kUp, (rightBlocked ? -kAvoidTurnRate : kAvoidTurnRate) * dt, Space::Self);
    return;
  }
  if (air::probe(self, me, -kUp, kDownProbe, &hit)) {
    if (air::isProjectileTag(hit.tag)) return;
    // Stamped ahead of time, so the way must stay clear for turnTime plus 3 seconds, 7 by default,
    // before Avoid ends; an obstacle ahead asks only for turnTime.
    initTurnTime = now + kAvoidClimbHold;
    self.translate(kUp * (kAvoidClimbRate * dt), Space::World);
    return;
  }
  if (now - initTurnTime > turnTime) {
    heliState = HeliState::Idle;
    return;
  }
  flyForward();
}
