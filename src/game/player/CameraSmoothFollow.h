// The chase camera: each physics step it looks a little ahead of the helicopter, then closes a
// share of the gap to a point behind and above it that grows with the gap.
#pragma once

#include "platform/engine.h"

class CameraSmoothFollow : public sf::Component {
 public:
  sf::Ref<sf::Object> Target;
  /// x: look-ahead along the target's forward axis; y: height factor; z: distance factor.
  sf::Vec3 Offset{0, 0, 0};

  /// Starts at the follow point, looking ahead: the first frame of a mission already shows the
  /// helicopter.
  void onCreate() override;
  void onStep() override;

 private:
  /// The follow point behind and above the target, and the look point ahead of it.
  void followPoints(sf::Object& target, sf::Vec3& follow, sf::Vec3& look) const;
};
