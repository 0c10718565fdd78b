// An infantryman: while the player is within range and in sight it aims and fires one scattered
// bullet, walks a short way, stands a while, and again; a player it has noticed farther off (or
// any player, once the mission's enemies go searching) it walks toward, round what is in its way.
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
  static constexpr float kNoticeDistance = 200;  // it comes for a player this near (by the difficulty's range)
  static constexpr float kLookAhead = 1.5f;      // what stands this near ahead turns it aside
  std::string muzzleFlash;   // effect template shown at the muzzle with each shot

  void onStart() override;
  void onFrame() override;
  void Shoot();

  SoliderState state() const { return sState; }
  bool closingIn() const { return closingIn_; }
  float timer() const { return timeCounter; }
  float aimingTime() const { return shootTime; }

 private:
  Vec3 muzzle() const;
  void idleStep();
  void moveStep(float dt);
  void shootStep(float dt);
  /// Walks forward one frame unless boxed in, first turning aside from what is ahead.
  void walk(float dt);
  void closeIn(Object& p, float dt);

  float shootTime = 0;
  float timeCounter = 0;
  bool timeFlag = false;
  float shootableDistance = 80;
  float noticedAt_ = -1;  // game time the player came within reach; -1 while out of it
  bool closingIn_ = false;
  SoliderState sState = SHOOT;
  [[maybe_unused]] RaycastHit hit;
  struct Ray {
    Vec3 origin{}, direction{};
  } forwardRay;
  Ref<Object> myTransform;
};

}  // namespace sf
