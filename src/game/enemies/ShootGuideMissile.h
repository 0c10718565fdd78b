// Fires a guided missile every few seconds while its owner allows it (`shootable`).
#pragma once

#include <string>

#include "platform/object.h"

namespace sf {

class ShootGuideMissile : public Component {
 public:
  Ref<Object> target;  // kept for scenes that set it: the missile finds its own target
  Ref<Object> shootPos;
  std::string missile;
  bool shootable = false;
  float shootInterval = 3;

  void onFrame() override;

 private:
  float lastShootTime = 0;
};

}  // namespace sf
