// The flight model of an enemy jet: the body flies toward a smoothed target point, banking into
// the turn, or in take-off mode (`Sangsung`) the object runs straight ahead with its body asleep.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

class DamageManager;
class WeaponController;

class FlightSystem : public sf::Component {
 public:
  float Speed = 50;            // base speed, units per second
  float SpeedMax = 1000;       // speed bonus that SpeedUp drives toward
  float RotationSpeed = 0.2f;  // turn rate toward the target point, fraction per second
  float SpeedYaw = 1;
  float DampingTarget = 10;    // how fast the followed point catches up with PositionTarget, per second
  bool Sangsung = false;       // take-off / climb mode
  static inline float speed = 2000;
  bool FollowTarget = false;
  sf::Vec3 PositionTarget{0, 0, 0};
  sf::Ref<DamageManager> DamageManage;
  sf::Ref<WeaponController> WeaponControl;
  float yaw = 0;
  float rspeed = 0;
  float rely = 1;   // pitch correction gain, degrees per step per unit of offset
  float relx = 10;  // roll correction gain

  /// Pushes the speed bonus toward SpeedMax (by 10 x the frame time).
  void SpeedUp();
  float moveSpeed() const { return MoveSpeed; }

  void onStart() override;
  void onStep() override;

 private:
  float MoveSpeed = 100;  // current speed bonus, relaxing toward Speed
  sf::Vec3 positionTarget{0, 0, 0};
  sf::Quat mainRot{1, 0, 0, 0};
  sf::Ref<sf::Rigidbody> myRigidbody;
};
