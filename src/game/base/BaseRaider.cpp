#include "game/base/BaseRaider.h"

#include <cmath>

#include "game/base/BaseStructure.h"
#include "game/base/FriendlyBase.h"
#include "game/base/field_checks.h"
#include "game/enemies/ShootGuideMissile.h"

using namespace sf;

namespace {
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

void BaseRaider::setAttackRange(float r) {
  base_checks::requireAbove0(r);
  attackRange_ = r;
}

void BaseRaider::setReach(float r) {
  base_checks::requireAbove0(r);
  reach_ = r;
}

void BaseRaider::onCreate() { launcher_ = getComponent<ShootGuideMissile>(); }

Object* BaseRaider::aimedAt() const {
  ShootGuideMissile* l = launcher_.get();
  return l ? l->target.get() : nullptr;
}

Object* BaseRaider::pick(FriendlyBase& fb) const {
  const Object& self = object();
  const Vec3 me = self.position();
  const Vec3 fwd = self.forward();
  const float heading = std::atan2(fwd.x, fwd.z);
  Object* best = nullptr;
  float bestDist = 0;
  for (const auto& ref : fb.structures()) {
    BaseStructure* s = ref.get();
    if (!s || s->look() == BaseStructure::Look::Wrecked) continue;
    Object& at = s->aimObject();
    const Vec3 d = at.position() - me;
    const float dist = length(d);
    if (dist > reach_) continue;
    // Ahead of it and not right below: the launcher fires along the nose, and its rockets dive at
    // what lies in front.
    if (std::hypot(d.x, d.z) < 0.4f * -d.y) continue;
    const float off = std::abs(std::remainder(std::atan2(d.x, d.z) - heading, 6.2831853f)) * kRadToDeg;
    if (off > aimCone) continue;
    if (!best || dist < bestDist) best = &at, bestDist = dist;
  }
  return best;
}

void BaseRaider::onFrame() {
  ShootGuideMissile* l = launcher_.get();
  if (!l) return;
  Object* b = base.get();
  FriendlyBase* fb = b ? b->getComponent<FriendlyBase>() : nullptr;
  // Shot down (its removal waits for the end of the frame), far off or with nothing left to hit:
  // the launcher goes back to the player.
  const bool attacking = fb && !fb->lost() && !object().isDestroying() &&
                         flatDistance(object().position(), b->position()) <= attackRange_;
  Object* t = attacking ? pick(*fb) : nullptr;
  l->target = t;
}
