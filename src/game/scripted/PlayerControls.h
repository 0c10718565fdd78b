// Flies a body by device tilt: steady forward thrust, yaw that builds with sideways tilt, a bank
// into the turn and a pitch that follows forward tilt. Rates are per physics step.
#pragma once

#include "platform/engine.h"

namespace scripted {

class PlayerControls : public sf::Component {
 public:
  float turnSpeed = 10;       // degrees of yaw per step per unit of sideways tilt
  float maxTurnLean = 50;     // bank at full sideways tilt, degrees
  float maxTilt = 50;         // pitch at full forward tilt, degrees
  float sensitivity = 10;     // fraction of the way to the target attitude per step (clamped 0..1)
  float forwardForce = 1;     // thrust multiplier
  sf::Ref<sf::Object> guiSpeedElement;  // not read
  bool horizontalOrientation = true;    // landscape (true) or portrait screen

  void onCreate() override;
  void onStep() override;

  /// The target attitude (pitch x, yaw y, roll z), degrees.
  sf::Vec3 targetEuler() const { return euler; }

 private:
  float normalizedSpeed = 10.2f;  // base thrust
  sf::Vec3 euler{0, 0, 0};
};

}  // namespace scripted
