// The lifetime values of a flame effect: set when the flame is created or its life is set.
#pragma once

#include "platform/engine.h"

namespace scripted {

class flameDestroy : public sf::Component {
 public:
  bool always = false;  // not read
  float life = 1;       // seconds
  float smooth = 0.3f;  // not read

  void onCreate() override;
  void setLife(float mylife);

  float spawnedAt() const { return spawnTime; }
  float seekTime() const { return seakTime; }

 private:
  float spawnTime = 0;  // game time of creation or of the last setLife
  float seakTime = 0;   // 0.4 x life, at creation
};

}  // namespace scripted
