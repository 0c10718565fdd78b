// The attack helicopter: flies at the player, keeps out of a band around the player's height,
// steers around obstacles, breaks off close in or far off target, and swings back for the next pass;
// its guided-missile launcher is armed only while it is lined up.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

namespace sf {
class ShootGuideMissile;
}

enum class HeliState : int32_t { Attack = 0, Idle = 1, Turn = 2, Avoid = 3 };
enum class RightState : int32_t { Normal = 0, Right = 1, Left = 2 };
enum class UpState : int32_t { Normal = 0, Up = 1, Down = 2 };

class HelicopterBehaviourF : public sf::Component {
 public:
  static constexpr float kHeightBand = 20;       // keeps out of this band around the target's height
  static constexpr float kForwardProbe = 50;
  static constexpr float kDownProbe = 25;
  static constexpr float kRightProbe = 40;
  static constexpr float kBreakOffDistance = 15;  // horizontal
  static constexpr float kBreakOffAngle = 60;
  static constexpr float kTurnBackAngle = 20;
  static constexpr float kTurnRate = 50;          // degrees per second, always to the right
  static constexpr float kAvoidTurnRate = 10;
  static constexpr float kAvoidClimbRate = 5;
  static constexpr float kAvoidClimbHold = 3;     // extra seconds of Avoid after an obstacle below

  sf::Ref<sf::Object> Target;
  float moveSpeed = 10;
  float angularSpeed = 0.3f;
  bool avoidFlag = false;
  float upTime = 5;
  float turnTime = 4;
  float idleTime = 10;
  float UDSpeed = 3;
  RightState rState = RightState::Normal;
  UpState uState = UpState::Normal;
  HeliState heliState = HeliState::Attack;

  void onCreate() override;
  void onFrame() override;

  float horizontalDistance() const { return distY; }
  float offAngle() const { return angle; }

 private:
  void separate();
  /// The forward, then downward probe; true when the frame ends here (a hit of any kind).
  bool probeBlocked();
  void arm(bool on);
  void flyForward();
  void attackStep();
  void idleStep();
  void turnStep();
  void avoidStep();

  sf::Vec3 deltaPos{0, 0, 0};
  sf::Vec3 deltaPos1{0, 0, 0};
  [[maybe_unused]] float dist = 0;
  float distY = 0;
  float angle = 0;
  [[maybe_unused]] bool attackFlag = false;
  [[maybe_unused]] float initUpTime = 0;
  float initTurnTime = 0;
  float initIdleTime = 0;
  sf::Ref<sf::ShootGuideMissile> sgm;
  sf::RaycastHit hit;
  sf::RaycastHit hit1;
};
