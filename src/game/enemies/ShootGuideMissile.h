// Fires a guided missile every few seconds while its owner allows it (`shootable`).
#pragma once

#include <string>

#include "platform/object.h"

namespace sf {

class ShootGuideMissile : public Component {
 public:
  // What the launches go for: none, and each missile finds the player itself; set (a raider over
  // the base picks a building), and the missile leaves pointing at it and homes on it.
  Ref<Object> target;
  Ref<Object> shootPos;
  std::string missile;
  bool shootable = false;
  float shootInterval = 3;

  void onFrame() override;

 private:
  float lastShootTime = 0;
};

}  // namespace sf
