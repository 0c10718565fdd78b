// Swings an anti-aircraft gun's body toward the player in yaw and points its barrel at the player.
#pragma once

#include "platform/object.h"

namespace sf {

class AntiAirGunControl : public Component {
 public:
  Ref<Object> player;
  Ref<Object> gunBody;
  Ref<Object> gunTurret;
  float shootableDistance = 0;  // with 0 the gun never moves

  void onStart() override;
  void onFrame() override;

 private:
  Vec3 deltaPos{};
  Vec3 deltaPos1{};
  Quat newRot{0, 0, 0, 0};
  Ref<Object> myTransform;
};

}  // namespace sf
