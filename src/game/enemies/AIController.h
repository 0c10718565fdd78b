// The combat AI of an enemy jet: climbs out of low flight, locks on to the player, flies attack
// passes with random fire inside a cone, breaks away at close range and turns for the next pass.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"

class FlightSystem;

enum class AIState : int32_t { Idle = 0, Patrol = 1, Attacking = 2, TurnPosition = 3, FlyUP = 4 };
enum class TargetBehavior : int32_t { Static = 0, Moving = 1, Flying = 2 };

class AIController : public sf::Component {
 public:
  // Below this height with a clear nose, or with an obstacle within the probe, the jet climbs.
  static constexpr float kLowFlightProbe = 100;
  static constexpr float kLowFlightHeight = 100;
  static constexpr float kClimbDoneHeight = 150;
  static constexpr float kContactProbe = 3;
  static constexpr float kWakeDistance = 900;
  static constexpr float kFaceDistance = 1000;
  static constexpr int kLockDraw = 81;  // a lock needs a draw of 0..99 at least this

  bool attakingflag = false;
  std::vector<std::string> TargetTag;
  sf::Ref<sf::Object> Target;
  float TimeToLock = 0;
  float AttackDirection = 0.5f;
  float DistanceLock = std::numeric_limits<float>::max();
  float DistanceAttack = 300;
  float FlyDistance = 10000;
  sf::Ref<sf::Object> CenterOfBattle;
  AIState AIstate = AIState::Patrol;
  int WeaponSelected = 0;
  int AttackRate = 80;
  bool Gunfirfalg = false;
  bool timefalg = false;

  void TargetBehaviorCal();
  bool shootTarget(sf::Vec3 targetPos);
  void turnPosition();
  void gotoCenter();

  void onStart() override;
  void onFrame() override;

  // Read by tests and the debug view.
  TargetBehavior targetBehavior() const { return targetHavior; }
  bool climbing360() const { return Sang360; }
  float climbPitch() const { return SangValuex; }
  float lastDot() const { return dot; }
  bool isAttacking() const { return attacking; }
  sf::Vec3 turnOffset() const { return directionTurn; }

 private:
  void climb(FlightSystem& f);

  float timestatetemp = 0;
  float timetolockcount = 0;
  sf::Ref<FlightSystem> flight;
  bool attacking = false;
  bool Sang360 = false;
  bool Urofalg = false;
  sf::Vec3 directionTurn{0, 0, 0};
  TargetBehavior targetHavior = TargetBehavior::Static;
  sf::Vec3 targetpositionTemp{0, 0, 0};
  [[maybe_unused]] float buho = 1;
  float SangValuex = 0, SangValuey = 0, SangValuez = 0;
  sf::Ref<sf::Object> player;
  float dot = 0;
  sf::Vec3 battleposition{0, 0, 0};
  bool firstFrame_ = true;
};
