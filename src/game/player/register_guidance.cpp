/*
 * Registers both guided missile movers through one shared template, so their named fields stay
 * identical.
 */
#include "game/player/register_guidance.h"

#include "game/player/MoverGuideMissile.h"
#include "game/player/MoverMYMissile.h"
#include "platform/types.h"

using namespace sf;

namespace {
// T must have every member listed, or the instantiation fails to compile. A field added here
// appears on both movers, so one that only a single mover has needs its own chain.
template <class T>
void guided(TypeRegistry& r, const char* name) {
  r.add<T>(name)
      .field("Owner", &T::Owner)
      .field("Target", &T::Target)
      .field("TargetTag", &T::TargetTag)
      .field("Damping", &T::Damping)
      .field("Speed", &T::Speed)
      .field("SpeedMax", &T::SpeedMax)
      .field("SpeedMult", &T::SpeedMult)
      .field("Noise", &T::Noise)
      .field("TargetLockDirection", &T::TargetLockDirection)
      .field("DistanceLock", &T::DistanceLock)
      .field("DurationLock", &T::DurationLock)
      .field("Seeker", &T::Seeker)
      .field("LifeTime", &T::LifeTime);
}
}  // namespace

void registerGuidanceTypes(TypeRegistry& r) {
  guided<MoverMYMissile>(r, "MoverMYMissile");
  guided<MoverGuideMissile>(r, "MoverGuideMissile");
}
