#include "game/scripted/Explosion.h"

#include <algorithm>

#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"

using namespace sf;

namespace scripted {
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
  Vec3 at = object().position();
  std::vector<Ref<Rigidbody>> bodies;
  // A blast of no radius reaches nothing (a zero-radius query would still report what contains the point).
  if (Radius > 0)
    for (Collider* c : physics::overlapSphere(at, float(Radius)))
      bodies.push_back(c->attachedRigidbody());
  if (!Sounds.empty()) audio::playClipAtPoint(Sounds[size_t(sf::random().range(0, int(Sounds.size())))], at);
  for (const Ref<Rigidbody>& b : bodies)
    if (Rigidbody* body = b.get()) body->addExplosionForce(float(Force), at, float(Radius), 3.0f);
  if (Radius > 0) leaveScorch(at, std::clamp(float(Radius) * 0.4f, 2.0f, 7.0f));
}

}  // namespace scripted
