// The one seedable random source of the game. Headless runs with a seed repeat exactly.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace sf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  /// Next raw 64-bit value (xoshiro256**).
  uint64_t next();
  /// Integer in [lo, hi) (hi exclusive); lo when hi <= lo.
  int range(int lo, int hi);
  /// Float in [lo, hi] (both inclusive).
  float range(float lo, float hi);
  /// Float in [0, 1].
  float value();
  /// A point inside (or on) the unit ball.
  Vec3 insideUnitSphere();
  /// A point inside (or on) the unit circle.
  Vec2 insideUnitCircle();

 private:
  uint64_t seed_ = 1;
  uint64_t s_[4] = {};
};

/// The engine's random source (the current engine's; a process-wide one when none runs).
Random& random();

}  // namespace sf
