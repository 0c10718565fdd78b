/*
 * Passes contacts to the owning base as hits and shows damage as smoke, fire and finally a wreck.
 * The base is looked up once, at creation. showDamage and wreck move look_ only towards worse, and
 * both swap the one attached effect through addEffect.
 */
#include "game/base/BaseStructure.h"

#include "game/base/FriendlyBase.h"
#include "platform/render.h"

using namespace sf;

void BaseStructure::onCreate() { base_ = object().getComponentInParent<FriendlyBase>(); }

void BaseStructure::onContactBegin(const Contact& c) {
  Object* other = c.otherBodyObject ? c.otherBodyObject.get() : c.otherObject.get();
  if (FriendlyBase* b = base_.get(); b && other) b->TakeHit(other->name(), this);
}

void BaseStructure::addEffect(const std::string& effect, Vec3 at) {
  if (Object* old = effect_.get()) destroy(old);
  // Cleared before the early return, so an empty name just removes the old effect.
  effect_.reset();
  if (effect.empty()) return;
  Object& self = object();
  if (Object* e = instantiate(effect, at, Quat(1, 0, 0, 0))) {
    e->setParent(&self, true);
    effect_ = e;
  }
}

void BaseStructure::showDamage(float share, float smokeBelow, float burnBelow) {
  if (hits_ == 0 || look_ == Look::Wrecked) return;
  // With smokeBelow 0.6 and burnBelow 0.3, a share of 0.5 gives Smoking and 0.2 gives Burning.
  const Look want = share < burnBelow ? Look::Burning : share < smokeBelow ? Look::Smoking : Look::Intact;
  if (want <= look_) return;  // damage only ever gets worse
  look_ = want;
  addEffect(want == Look::Burning ? fireEffect : smokeEffect, object().position() + effectOffset);
}

void BaseStructure::wreck() {
  // A second pass would darken the materials again and shrink the height to 0.45 * 0.45, about
  // 0.2.
  if (look_ == Look::Wrecked) return;
  look_ = Look::Wrecked;
  Object& self = object();
  // Charred and fallen in on itself (to a little under half its height), and burning.
  constexpr float kFallen = 0.45f;
  const Vec3 low = self.position() + effectOffset * kFallen;
  if (!wreckEffect.empty())
    if (Object* e = instantiate(wreckEffect, low, Quat(1, 0, 0, 0))) destroy(e, 5);
  for (MeshRenderer* r : self.getComponentsInChildren<MeshRenderer>(true)) {
    Material& m = r->material();
    m.color = {m.color.r * 0.2f, m.color.g * 0.2f, m.color.b * 0.2f, m.color.a};
    m.emissive = {0, 0, 0, 1};
  }
  const Vec3 s = self.localScale();
  self.setLocalScale({s.x, s.y * kFallen, s.z});
  // Attached after the squash, keeping its world placement, so the fire is not flattened too.
  addEffect(wreckFire, low);
}
