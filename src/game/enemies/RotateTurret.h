// Swings a turret toward the player in yaw while the player is within its range class.
#pragma once

#include "platform/object.h"

namespace sf {

/// Engagement range of a range class: 0 a destroyer's (200), 1 a boat's (150), else 0 (never).
float rangeOfKind(int kind);

class RotateTurret : public Component {
 public:
  Ref<Object> player;
  Ref<Object> parent;  // kept for scenes that set it
  int kind = 0;

  void onStart() override;
  void onFrame() override;

  float range() const { return shootableDistance; }

 private:
  float shootableDistance = 0;
  Vec3 deltaPos{};
};

}  // namespace sf
