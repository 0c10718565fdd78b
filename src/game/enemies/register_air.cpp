/*
 * Describes the helicopters, the jets, their weapons and the carrier launch to a TypeRegistry by
 * pairing strings with enum values, fields, methods and one routine. Enumerations are added first,
 * then the components. The strings matter beyond this function: SetFlyFlag starts its routine as
 * "SetFly" and sends each jet "SetStart", and both are spelled the same way here. No state is
 * kept; the registry passed in is all that changes.
 */
#include "game/enemies/register_air.h"

#include <nlohmann/json.hpp>

#include "game/enemies/AIController.h"
#include "game/enemies/FlightSystem.h"
#include "game/enemies/HelicopterBehaviour.h"
#include "game/enemies/HelicopterBehaviourF.h"
#include "game/enemies/SetFlyF16_Carrier.h"
#include "game/enemies/SetFlyFlag.h"
#include "game/enemies/WeaponController.h"
#include "game/player/WeaponLauncher.h"
#include "platform/types.h"

using namespace sf;

void registerAirEnemyTypes(TypeRegistry& r) {
  // Each value is paired with its name by hand, so a state added to the enum has no name here
  // until it gets its own pair.
  r.enumeration<HeliState>("HeliState", {{"Attack", HeliState::Attack}, {"Idle", HeliState::Idle},
                                         {"Turn", HeliState::Turn}, {"Avoid", HeliState::Avoid}});
  r.enumeration<RightState>("RightState", {{"Normal", RightState::Normal}, {"Right", RightState::Right},
                                           {"Left", RightState::Left}});
  r.enumeration<UpState>("UpState", {{"Normal", UpState::Normal}, {"Up", UpState::Up}, {"Down", UpState::Down}});
  r.enumeration<AIState>("AIState", {{"Idle", AIState::Idle}, {"Patrol", AIState::Patrol},
                                     {"Attacking", AIState::Attacking}, {"TurnPosition", AIState::TurnPosition},
                                     {"FlyUP", AIState::FlyUP}});
  r.enumeration<TargetBehavior>("TargetBehavior", {{"Static", TargetBehavior::Static},
                                                   {"Moving", TargetBehavior::Moving},
                                                   {"Flying", TargetBehavior::Flying}});
  r.add<HelicopterBehaviourF>("HelicopterBehaviourF")
      .field("Target", &HelicopterBehaviourF::Target)
      .field("moveSpeed", &HelicopterBehaviourF::moveSpeed)
      .field("angularSpeed", &HelicopterBehaviourF::angularSpeed)
      .field("avoidFlag", &HelicopterBehaviourF::avoidFlag)
      .field("upTime", &HelicopterBehaviourF::upTime)
      .field("turnTime", &HelicopterBehaviourF::turnTime)
      .field("idleTime", &HelicopterBehaviourF::idleTime)
      .field("UDSpeed", &HelicopterBehaviourF::UDSpeed)
      .field("rState", &HelicopterBehaviourF::rState)
      .field("uState", &HelicopterBehaviourF::uState)
      .field("heliState", &HelicopterBehaviourF::heliState);
  // Unlike HelicopterBehaviourF, this helicopter lists a patrol route and its point radius, and
  // none of the state fields.
  r.add<HelicopterBehaviour>("HelicopterBehaviour")
      .field("Target", &HelicopterBehaviour::Target)
      .field("patrolRoute", &HelicopterBehaviour::patrolRoute)
      .field("patrolPointRadius", &HelicopterBehaviour::patrolPointRadius)
      .field("moveSpeed", &HelicopterBehaviour::moveSpeed)
      .field("angularSpeed", &HelicopterBehaviour::angularSpeed);
  // SetFlyF16_Carrier::SetStart enables this component and sets Sangsung to true in one go, so
  // whatever value the field held before is overwritten at launch.
  r.add<FlightSystem>("FlightSystem")
      .field("Speed", &FlightSystem::Speed)
      .field("SpeedMax", &FlightSystem::SpeedMax)
      .field("RotationSpeed", &FlightSystem::RotationSpeed)
      .field("SpeedYaw", &FlightSystem::SpeedYaw)
      .field("DampingTarget", &FlightSystem::DampingTarget)
      .field("Sangsung", &FlightSystem::Sangsung)
      .field("FollowTarget", &FlightSystem::FollowTarget)
      .field("PositionTarget", &FlightSystem::PositionTarget)
      .field("yaw", &FlightSystem::yaw)
      .field("rspeed", &FlightSystem::rspeed)
      .field("rely", &FlightSystem::rely)
      .field("relx", &FlightSystem::relx)
      .method("SpeedUp", &FlightSystem::SpeedUp);
  // The lower-case speed is a static shared by all flight systems, so it cannot be listed as a
  // per-object field. The lambda reads it anew on each call and returns it as JSON. It is separate
  // from the Speed field above, which differs only in case.
  r.addStatics("FlightSystem", [] { return Json{{"speed", FlightSystem::speed}}; });
  // LaunchWeapon is overloaded, so the cast picks the version that takes an index; the one without
  // arguments is not listed.
  r.add<WeaponController>("WeaponController")
      .field("WeaponLists", &WeaponController::WeaponLists)
      .field("CurrentWeapon", &WeaponController::CurrentWeapon)
      .method("LaunchWeapon", static_cast<void (WeaponController::*)(int)>(&WeaponController::LaunchWeapon))
      .method("SwitchWeapon", &WeaponController::SwitchWeapon);
  // The strings repeat the member names letter for letter, odd spellings included, and anything
  // that refers to them by name must match. The field AIstate and the enumeration AIState differ
  // only in case. For a carrier jet this component is switched on by SetFlyF16_Carrier once its
  // turn time is over.
  r.add<AIController>("AIController")
      .field("attakingflag", &AIController::attakingflag)
      .field("TargetTag", &AIController::TargetTag)
      .field("Target", &AIController::Target)
      .field("TimeToLock", &AIController::TimeToLock)
      .field("AttackDirection", &AIController::AttackDirection)
      .field("DistanceLock", &AIController::DistanceLock)
      .field("DistanceAttack", &AIController::DistanceAttack)
      .field("FlyDistance", &AIController::FlyDistance)
      .field("CenterOfBattle", &AIController::CenterOfBattle)
      .field("AIstate", &AIController::AIstate)
      .field("WeaponSelected", &AIController::WeaponSelected)
      .field("AttackRate", &AIController::AttackRate)
      .field("Gunfirfalg", &AIController::Gunfirfalg)
      .field("timefalg", &AIController::timefalg)
      .method("TargetBehaviorCal", &AIController::TargetBehaviorCal)
      .method("turnPosition", &AIController::turnPosition)
      .method("gotoCenter", &AIController::gotoCenter);
  // SetFly is listed as a routine because it is a coroutine that suspends before sending its
  // message, while Setstarttime is a plain call that starts it and returns at once. Index 2, for
  // example, waits 8 s.
  r.add<SetFlyFlag>("SetFlyFlag")
      .field("mplayer", &SetFlyFlag::mplayer)
      .field("f16_carrier", &SetFlyFlag::f16_carrier)
      .method("Setstarttime", &SetFlyFlag::Setstarttime)
      .routine("SetFly", &SetFlyFlag::SetFly);
  // The run time, turn time and turn rate are compile-time constants, so the turn point is the one
  // setting listed. SetStart takes no argument, matching the bare message SetFlyFlag sends.
  r.add<SetFlyF16_Carrier>("SetFlyF16_Carrier")
      .field("point", &SetFlyF16_Carrier::point)
      .method("SetStart", &SetFlyF16_Carrier::SetStart);
}
