// The carrier's launch: when the player first comes near, its jets take off one after another.
#pragma once

#include <vector>

#include "platform/engine.h"

class SetFlyFlag : public sf::Component {
 public:
  static constexpr float kLaunchDistance = 700;
  static constexpr float kLaunchSpacing = 4;  // seconds between two jets

  sf::Ref<sf::Object> mplayer;
  std::vector<sf::Ref<sf::Object>> f16_carrier;

  /// Starts the launch routine of jet `idx`.
  void Setstarttime(int idx);
  /// Waits idx x 4 s of game time, then sends "SetStart" to jet `idx`.
  sf::Routine SetFly(int idx);

  void onStart() override;
  void onFrame() override;

  bool armed() const { return activeFlag; }
  bool launched() const { return activeFlag1; }

 private:
  bool activeFlag = false;
  bool activeFlag1 = false;
};
