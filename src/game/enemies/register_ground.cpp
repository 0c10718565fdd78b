// The ground and sea enemies' components, their routes and the scene props, with their saved fields.
#include "game/enemies/register_ground.h"

#include "game/enemies/AntiAirGunControl.h"
#include "game/enemies/FollowTargetPatrol.h"
#include "game/enemies/PatrolMoveController.h"
#include "game/enemies/PatrolRoute.h"
#include "game/enemies/Reinforcement.h"
#include "game/enemies/RotateTurret.h"
#include "game/enemies/ShootBullet.h"
#include "game/enemies/ShootGuideMissile.h"
#include "game/enemies/SoldierBehaviour.h"
#include "game/enemies/TruckBehaviours.h"
#include "game/enemies/props.h"
#include "platform/types.h"

using namespace sf;

// The strings are the registered names and the member pointers are the C++ side. Renaming a member
// touches only the pointer; changing a string breaks the match with data saved under the old name.
static void registerRouteTypes(TypeRegistry& r) {
  r.add<PatrolPoint>("PatrolPoint").field("position", &PatrolPoint::position);
  // Register and UnRegister are passed by address, so each must stay a single, non-overloaded
  // member, or the pointer becomes ambiguous. TruckBehaviours::onStart calls Register directly and
  // does not depend on the string.
  r.add<PatrolRoute>("PatrolRoute")
      .field("pingPong", &PatrolRoute::pingPong)
      .field("patrolPoints", &PatrolRoute::patrolPoints)
      .field("WaypointsColor", &PatrolRoute::WaypointsColor)
      .field("drawGizmos", &PatrolRoute::drawGizmos)
      .method("Register", &PatrolRoute::Register)
      .method("UnRegister", &PatrolRoute::UnRegister);
  r.add<PatrolMoveController>("PatrolMoveController")
      .field("patrolRoute", &PatrolMoveController::patrolRoute)
      .field("patrolPointRadius", &PatrolMoveController::patrolPointRadius)
      .field("moveSpeed", &PatrolMoveController::moveSpeed)
      .field("angularSpeed", &PatrolMoveController::angularSpeed);
  r.add<FollowTargetPatrol>("FollowTargetPatrol")
      .field("player", &FollowTargetPatrol::player)
      .field("rotateSpeed", &FollowTargetPatrol::rotateSpeed);
}

static void registerSoldierAndVehicleTypes(TypeRegistry& r) {
  r.add<SoldierBehaviour>("SoldierBehaviour")
      .field("player", &SoldierBehaviour::player)
      .field("bullet", &SoldierBehaviour::bullet)
      .field("shootPos", &SoldierBehaviour::shootPos)
      .field("idleTime", &SoldierBehaviour::idleTime)
      .field("moveTime", &SoldierBehaviour::moveTime)
      .field("shootTimeRange", &SoldierBehaviour::shootTimeRange)
      .field("rndRange", &SoldierBehaviour::rndRange)
      .field("moveSpeed", &SoldierBehaviour::moveSpeed)
      .field("moveable", &SoldierBehaviour::moveable)
      .field("muzzleFlash", &SoldierBehaviour::muzzleFlash)
      .method("Shoot", &SoldierBehaviour::Shoot);
  // Unset player and dustTrans are filled in by onStart, from the object named "Player" and the
  // direct child "TireDust". patrolRoute has no such fallback: without a route that has points,
  // onFrame returns before the truck drives or closes in. Turning moveMode off does not park the
  // truck, it only skips the probe and the wait. With the defaults it stands until waited_ passes
  // 3 s, then drives 2 s without probing. The cursor and timers are left out, being run-time state
  // that onStart or onFrame sets.
  r.add<TruckBehaviours>("TruckBehaviours")
      .field("player", &TruckBehaviours::player)
      .field("dustTrans", &TruckBehaviours::dustTrans)
      .field("patrolRoute", &TruckBehaviours::patrolRoute)
      .field("patrolPointRadius", &TruckBehaviours::patrolPointRadius)
      .field("moveSpeed", &TruckBehaviours::moveSpeed)
      .field("angularSpeed", &TruckBehaviours::angularSpeed)
      .field("moveMode", &TruckBehaviours::moveMode)
      .field("maxWaitTime", &TruckBehaviours::maxWaitTime)
      .field("pushOnTime", &TruckBehaviours::pushOnTime);
}

static void registerGunTypes(TypeRegistry& r) {
  r.add<AntiAirGunControl>("AntiAirGunControl")
      .field("player", &AntiAirGunControl::player)
      .field("gunBody", &AntiAirGunControl::gunBody)
      .field("gunTurret", &AntiAirGunControl::gunTurret)
      .field("shootableDistance", &AntiAirGunControl::shootableDistance);
  r.add<RotateTurret>("RotateTurret")
      .field("player", &RotateTurret::player)
      .field("parent", &RotateTurret::parent)
      .field("kind", &RotateTurret::kind);
  r.add<ShootBullet>("ShootBullet")
      .field("player", &ShootBullet::player)
      .field("bullet", &ShootBullet::bullet)
      .field("rndRange", &ShootBullet::rndRange)
      .field("shootInterval", &ShootBullet::shootInterval)
      .field("shootDuringTime", &ShootBullet::shootDuringTime)
      .field("shootRestTime", &ShootBullet::shootRestTime)
      .field("kind", &ShootBullet::kind)
      .field("muzzleFlash", &ShootBullet::muzzleFlash);
  // The aim reference is registered as "target" here, while the other three gun types use
  // "player"; a lookup of "player" has no entry on this type.
  r.add<ShootGuideMissile>("ShootGuideMissile")
      .field("target", &ShootGuideMissile::target)
      .field("shootPos", &ShootGuideMissile::shootPos)
      .field("missile", &ShootGuideMissile::missile)
      .field("shootable", &ShootGuideMissile::shootable)
      .field("shootInterval", &ShootGuideMissile::shootInterval);
}

static void registerPropTypes(TypeRegistry& r) {
  // No fields: the rate is a constant in onFrame, so a 0.02 s frame turns it by 10 degrees.
  r.add<DronePropellerRotate>("DronePropellerRotate");
  r.add<waterparticletime>("waterparticletime");
  // LifeTime is read once, in onCreate, so a value set after that no longer moves the removal.
  r.add<DeadTime>("DeadTime").field("LifeTime", &DeadTime::LifeTime);
  // At the default 2 per second, a light of intensity 1 is dark after half a second.
  r.add<FlashLight>("FlashLight").field("LightMult", &FlashLight::LightMult);
  // triggered is static, one value shared by every instance, so it has no member pointer to
  // register as a field.
  r.add<groundtrigger>("groundtrigger");
  r.add<Reinforcement>("Reinforcement").field("order", &Reinforcement::order);
}

// The four helpers are static, which makes this the way in from other files; a new component here
// needs an add in one of them.
void registerGroundEnemyTypes(TypeRegistry& r) {
  registerRouteTypes(r);
  registerSoldierAndVehicleTypes(r);
  registerGunTypes(r);
  registerPropTypes(r);
}
