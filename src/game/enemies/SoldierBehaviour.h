// An infantryman: while the player is within range and in sight it aims and fires one scattered
// bullet, walks a short way, stands a while, and again.
#pragma once

#include <string>

#include "platform/physics.h"

namespace sf {

enum SoliderState : int32_t { IDLE = 0, MOVE = 1, SHOOT = 2 };

class SoldierBehaviour : public Component {
 public:
  Ref<Object> player;
  std::string bullet;        // template of each bullet
  Ref<Object> shootPos;      // muzzle: rays and bullets start here (the soldier's origin when unset)
  float idleTime = 5;
  float moveTime = 1.1f;
  float shootTimeRange = 5;  // aiming takes 1..this seconds
  float rndRange = 5;        // scatter radius around the aim point
  float moveSpeed = 3;
  bool moveable = true;
  std::string muzzleFlash;   // effect template shown at the muzzle with each shot

  void onStart() override;
  void onFrame() override;
  void Shoot();

  SoliderState state() const { return sState; }
  float timer() const { return timeCounter; }
  float aimingTime() const { return shootTime; }

 private:
  Vec3 muzzle() const;
  void idleStep();
  void moveStep(float dt);
  void shootStep(float dt);

  float shootTime = 0;
  float timeCounter = 0;
  bool timeFlag = false;
  float shootableDistance = 80;
  SoliderState sState = SHOOT;
  [[maybe_unused]] RaycastHit hit;
  struct Ray {
    Vec3 origin{}, direction{};
  } forwardRay;
  Ref<Object> myTransform;
};

}  // namespace sf
