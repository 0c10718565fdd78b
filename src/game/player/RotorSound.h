// The rotor loop of the player helicopter: its pitch and volume rise with the thrust asked of the
// helicopter, and ease back when it is let go.
#pragma once

#include "platform/engine.h"

class RotorSound : public sf::Component {
 public:
  float idlePitch = 0.92f;
  float fullPitch = 1.18f;
  float idleVolume = 0.4f;
  float fullVolume = 0.62f;
  float response = 3;  // per second: how quickly the rotor follows the thrust

  void onLateFrame() override;
  /// 0 idle .. 1 full thrust, as the sound stands now.
  float level() const { return level_; }

 private:
  float level_ = 0;
};
