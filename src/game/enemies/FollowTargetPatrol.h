// Keeps its object on the player's position while spinning it slowly about its up axis.
#pragma once

#include "platform/object.h"

namespace sf {

class FollowTargetPatrol : public Component {
 public:
  Ref<Object> player;
  float rotateSpeed = 1;  // degrees per second, clockwise seen from above

  void onCreate() override;
  void onFrame() override;
};

}  // namespace sf
