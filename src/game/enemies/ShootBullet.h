// Fires scattered bullets at the player in bursts (1 s at one per 0.2 s, then 2 s rest) while the
// player is within the gun's range class and in sight; the difficulty scales the range, the rate
// and the scatter, delays the first shot and leads a moving player.
#pragma once

#include <string>

#include "platform/object.h"

namespace sf {

class ShootBullet : public Component {
 public:
  Ref<Object> player;
  std::string bullet;
  float rndRange = 3;
  float shootInterval = 0.2f;
  float shootDuringTime = 1;
  float shootRestTime = 2;
  int kind = 0;
  std::string muzzleFlash;  // effect template shown with each bullet

  void onStart() override;
  void onFrame() override;

  bool resting() const { return restFlag; }
  float range() const { return shootableDistance; }

 private:
  float shootableDistance = 0;
  float lastRestTime = 0;
  float shootingTime = 0;
  float lastShootTime = 0;
  bool restFlag = false;
  float noticedAt_ = -1;  // game time the player came within reach; -1 while out of it
  Ref<Object> myTransform;
};

}  // namespace sf
