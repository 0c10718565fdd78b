// One deck jet's launch: a straight take-off run, a slow turn toward a placed point, then the
// combat AI takes over and this component goes.
#pragma once

#include "platform/engine.h"

class SetFlyF16_Carrier : public sf::Component {
 public:
  static constexpr float kRunTime = 4;   // seconds of take-off run
  static constexpr float kTurnTime = 5;  // seconds of turn before the AI flies
  static constexpr float kTurnRate = 0.3f;

  sf::Ref<sf::Object> point;

  /// The carrier's launch message: the flight component starts its take-off run.
  void SetStart();

  void onStart() override;
  void onFrame() override;

  bool running() const { return setFlag; }
  bool turning() const { return rotFlag; }

 private:
  float setTime = 0;
  bool setFlag = false;
  [[maybe_unused]] sf::Quat rndRotVec{0, 0, 0, 0};
  bool rotFlag = false;
};
