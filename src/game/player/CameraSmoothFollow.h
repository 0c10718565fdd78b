// The chase camera: each physics step it looks a little ahead of the helicopter, then closes a
// share of the gap to a point behind and above it that grows with the gap.
#pragma once

#include "platform/engine.h"

class CameraSmoothFollow : public sf::Component {
 public:
  sf::Ref<sf::Object> Target;
  /// x: look-ahead along the target's forward axis; y: height factor; z: distance factor.
  sf::Vec3 Offset{0, 0, 0};

  void onStep() override;
};
