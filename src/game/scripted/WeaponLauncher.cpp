/*
 * Shoot checks the interval, reads the owner's velocity once and has launch create the projectiles
 * at each point, then plays one sound for the whole shot.
 */
#include "game/scripted/WeaponLauncher.h"

#include <algorithm>

#include "game/scripted/Damage.h"
#include "platform/physics.h"
#include "platform/random.h"

using namespace sf;

namespace scripted {

void WeaponLauncher::onCreate() {
  if (!Owner) Owner = object().root();
}

void WeaponLauncher::Shoot() {
  if (time::now() < nextFire_ || Missile.empty() || templateBroken_) return;
  // Counted from now, not from the previous due time: with 0.1 s and frames of 0.04 s, shots come
  // at 0, 0.12 and 0.24.
  nextFire_ = time::now() + FireRate;
  ++shots_;
  Vec3 ownerVelocity{0};
  if (Object* o = Owner.get())
    if (auto* body = o->getComponent<Rigidbody>()) ownerVelocity = body->velocity();
  if (MissileOuter.empty()) {
    launch(object(), ownerVelocity);
  } else {
    for (const Ref<Object>& p : MissileOuter)
      if (Object* point = p.get()) launch(*point, ownerVelocity);
  }
  if (!Sounds.empty()) {
    const AudioClip& clip = Sounds[size_t(sf::random().range(0, int(Sounds.size())))];
    if (auto* src = getComponent<AudioSource>()) src->playOneShot(clip);
    else audio::playClipAtPoint(clip, object().position());
  }
}

void WeaponLauncher::launch(Object& point, Vec3 ownerVelocity) {
  // A NumBullet of 0 or less still fires one. The flag also stops the remaining launch points
  // after a failed copy.
  for (int i = 0; i < std::max(NumBullet, 1) && !templateBroken_; ++i) {
    Quat aim = point.rotation();
    if (Spread > 0) aim = aim * fromEuler({sf::random().range(-Spread, Spread), sf::random().range(-Spread, Spread), 0});
    Object* shot = instantiate(Missile, point.position(), aim);
    if (!shot) {
      templateBroken_ = true;
      return;
    }
    if (auto* d = shot->getComponent<Damage>()) d->Owner = Owner;
    // Inherited velocity adds up: an owner moving forward at 30 gives an unscattered shot 130.
    if (auto* body = shot->getComponent<Rigidbody>()) body->setVelocity(ownerVelocity + shot->forward() * LaunchSpeed);
  }
}

}  // namespace scripted
