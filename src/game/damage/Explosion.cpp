#include "game/damage/Explosion.h"

#include <algorithm>

#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"

using namespace sf;

namespace {
// A burn where the blast meets static ground close under it; none in the air or on vehicles.
void leaveScorch(Vec3 centre, float radius) {
  // The first static surface under the blast (the wreck that blew up may still be in the way).
  for (const RaycastHit& hit : physics::raycastAll(centre + Vec3{0, 1, 0}, Vec3{0, -1, 0}, radius + 4,
                                                   physics::defaultRaycastLayers(), QueryTriggers::Ignore)) {
    Collider* c = hit.collider.get();
    if (!c || c->attachedRigidbody()) continue;
    render::scorch(hit.point, hit.normal, radius, Ref<Object>(&c->object()));
    return;
  }
}
}  // namespace

void Explosion::onCreate() {
  const Vec3 centre = object().position();
  std::vector<Collider*> hits = physics::overlapSphere(centre, float(Radius));
  if (!Sounds.empty()) {
    const AudioClip& clip = Sounds[size_t(sf::random().range(0, int(Sounds.size())))];
    if (clip) audio::playClipAtPoint(clip, centre);
  }
  for (Collider* c : hits) {
    if (c->object().tag() == "Player") continue;  // the helicopter flies by its own model
    if (auto* rb = c->object().getComponent<Rigidbody>())
      rb->addExplosionForce(float(Force), centre, float(Radius), 3.0f);
  }
  if (Radius > 0) leaveScorch(centre, std::clamp(float(Radius) * 0.4f, 2.0f, 7.0f));
}
