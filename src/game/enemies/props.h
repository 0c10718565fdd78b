// Small scene and effect props: a spinning propeller, timed removals, a fading flash and a shared
// ground-trigger flag.
#pragma once

#include "platform/object.h"

namespace sf {

/// Spins its object at 500 degrees per second about its forward axis.
class DronePropellerRotate : public Component {
 public:
  void onFrame() override;
};

/// Removes its object 1 s after its first frame (the first schedule is the one that counts).
class waterparticletime : public Component {
 public:
  void onFrame() override;
};

/// Removes its object `LifeTime` seconds after it is created.
class DeadTime : public Component {
 public:
  float LifeTime = 3;
  void onCreate() override;
};

/// Fades the light of its object by `LightMult` per second.
class FlashLight : public Component {
 public:
  float LightMult = 2;
  void onFrame() override;
};

/// 1 after a body entered any ground trigger, 0 after one left any of them.
class groundtrigger : public Component {
 public:
  static inline float triggered = 0;
  void onTriggerEnter(const TriggerEvent&) override { triggered = 1; }
  void onTriggerExit(const TriggerEvent&) override { triggered = 0; }
};

}  // namespace sf
