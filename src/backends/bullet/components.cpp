// The collider and body components and the query functions of platform/physics.h: thin calls into
// the running engine's physics module (no module: bodies keep their staged values, queries miss).
#include <cmath>

#include "backends/bullet/bullet_physics.h"
#include "engine/engine.h"

namespace sf {

namespace {

// Each wrapper in this file goes through here and tests the result for null, so a call made with
// no running engine falls back to staged values, a default or nothing at all.
BulletPhysics* physicsModule() { return Engine::current() ? service<BulletPhysics>() : nullptr; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <class T>
void colliderFields(TypeBuilder<T>& b) {
  // A pointer to a member of Collider has the base class in its type; the casts turn it into a
  // member pointer of T, so that the four shared fields register on the builder of the concrete
  // type.
  b.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
      .field("center", static_cast<Vec3 T::*>(&Collider::center))
      .field("friction", static_cast<float T::*>(&Collider::friction))
      .field("bounciness", static_cast<float T::*>(&Collider::bounciness));
}

}  // namespace

// Engine::current() is checked first: components may outlive the engine's modules at teardown.
#define SF_PHYSICS(...) \
  if (BulletPhysics* p = physicsModule()) { __VA_ARGS__; }

//------------------------------------------------------------------------------------------------
// Collider
//------------------------------------------------------------------------------------------------
void Collider::onEnable() { SF_PHYSICS(p->colliderEnabled(*this)) }
void Collider::onDisable() { SF_PHYSICS(p->colliderDisabled(*this)) }
// The module finds its records by id, so a collider without one has nothing to remove. After
// onDisable has already removed the record this second call finds no entry and does nothing.
Collider::~Collider() {
  if (id()) SF_PHYSICS(p->colliderDisabled(*this))
}

// Walks from the collider's own object up to the root and takes the first active and enabled body.
// A disabled body is skipped, so the collider then belongs to an enabled body further up, or to
// none.
Rigidbody* Collider::attachedRigidbody() const {
  for (Object* o = &object(); o; o = o->parent())
    for (Component* c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

//------------------------------------------------------------------------------------------------
// Rigidbody
//------------------------------------------------------------------------------------------------
void Rigidbody::onEnable() { SF_PHYSICS(p->bodyEnabled(*this)) }
void Rigidbody::onDisable() { SF_PHYSICS(p->bodyDisabled(*this)) }
Rigidbody::~Rigidbody() {
  if (id()) SF_PHYSICS(p->bodyDisabled(*this))
}

Vec3 Rigidbody::velocity() const {
  if (BulletPhysics* p = physicsModule()) return p->velocity(*this);
  return stagedVelocity_;
}
// With a module the value goes to the live body, and a non-finite one is logged there. Without a
// module it is staged, and a non-finite one is dropped silently.
void Rigidbody::setVelocity(Vec3 v) {
  if (BulletPhysics* p = physicsModule()) p->setVelocity(*this, v);
  else if (finite(v)) stagedVelocity_ = v;
}
Vec3 Rigidbody::angularVelocity() const {
  if (BulletPhysics* p = physicsModule()) return p->angularVelocity(*this);
  return stagedAngularVelocity_;
}
void Rigidbody::setAngularVelocity(Vec3 w) {
  if (BulletPhysics* p = physicsModule()) p->setAngularVelocity(*this, w);
  else if (finite(w)) stagedAngularVelocity_ = w;
}
// Without a module no shape or mass data exists, so the object's own position stands in for the
// centre.
Vec3 Rigidbody::worldCenterOfMass() const {
  if (BulletPhysics* p = physicsModule()) return p->worldCenterOfMass(*this);
  return object().position();
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) { SF_PHYSICS(p->addForce(*this, f, mode, false)) }
// The direction is turned into world space at the time of the call. The force then waits for the
// next step, so turning the object in between does not turn the force.
void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) {
  SF_PHYSICS(p->addForce(*this, object().transformDirection(f), mode, false))
}
void Rigidbody::addTorque(Vec3 t, ForceMode mode) { SF_PHYSICS(p->addForce(*this, t, mode, true)) }
void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) {
  SF_PHYSICS(p->addForce(*this, object().transformDirection(t), mode, true))
}
void Rigidbody::addForceAtPosition(Vec3 f, Vec3 point, ForceMode mode) {
  SF_PHYSICS(p->addForceAtPosition(*this, f, point, mode))
}

// The force fades linearly with the distance from the blast to the centre of mass: with force 100,
// radius 10 and a distance of 4 the falloff is 0.6 and the push 60. Beyond the radius nothing
// happens. A radius of 0 or less means no limit and no fading.
void Rigidbody::addExplosionForce(float force, Vec3 center, float radius, float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(force) || !finite(center) || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
    log::error(typeName() + " on '" + object().path() + "': ignored an explosion with a non-finite value");
    return;
  }
  Vec3 com = worldCenterOfMass();
  float dist = distance(com, center);
  if (radius > 0 && dist > radius) return;
  float falloff = radius > 0 ? 1 - dist / radius : 1;
  // The push comes from a centre moved down, so bodies beside the blast are lifted too.
  Vec3 from = center - kUp * upwardsModifier;
  // The distance above is measured from the real centre; the lowered one shapes the direction
  // alone. With a zero direction the push would vanish, so it goes straight up instead.
  Vec3 dir = normalize(com - from);
  if (dir == Vec3(0)) dir = kUp;
  addForce(dir * (force * falloff), mode);
}

void Rigidbody::sleep() { SF_PHYSICS(p->sleep(*this)) }
void Rigidbody::wakeUp() { SF_PHYSICS(p->wakeUp(*this)) }
bool Rigidbody::isSleeping() const {
  if (BulletPhysics* p = physicsModule()) return p->isSleeping(*this);
  return false;
}
void Rigidbody::movePosition(Vec3 position) { SF_PHYSICS(p->movePosition(*this, position)) }
void Rigidbody::moveRotation(Quat rotation) { SF_PHYSICS(p->moveRotation(*this, rotation)) }

//------------------------------------------------------------------------------------------------
// Queries and world settings
//------------------------------------------------------------------------------------------------
namespace physics {

// Without an engine there is no layer table to ask, so bit 2 is cleared by number. With one, the
// layer is looked up by name, and if the name is unknown the mask keeps every layer.
LayerMask defaultRaycastLayers() {
  if (!Engine::current()) return kAllLayers & ~(1u << 2);
  int i = layerIndex("Ignore Raycast");
  return i < 0 ? kAllLayers : kAllLayers & ~(1u << i);
}

// Unknown names are logged and add no bit. A list with no known name therefore gives 0, a mask
// with which the queries find nothing.
LayerMask layerMask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  for (std::string_view n : names) {
    int i = layerIndex(n);
    if (i < 0) log::error("physics: no layer named '" + std::string(n) + "'");
    else m |= 1u << i;
  }
  return m;
}

// The hit pointer may be null when only yes or no matters; on a miss the pointed-to value is left
// as it was.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  BulletPhysics* p = physicsModule();
  return p && p->raycast(origin, direction, maxDistance, mask, triggers, hit);
}

std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  BulletPhysics* p = physicsModule();
  return p ? p->raycastAll(origin, direction, maxDistance, mask, triggers) : std::vector<RaycastHit>{};
}

// The unnormalised difference is passed on because the module normalises it; the length limits the
// ray. From (0,0,0) to (0,0,5) that is direction (0,0,5) with distance 5. The negated test also
// turns away a NaN length along with a zero one.
bool linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask, QueryTriggers triggers) {
  Vec3 d = end - start;
  float len = length(d);
  BulletPhysics* p = physicsModule();
  if (!p || !(len > 0)) return false;
  return p->raycast(start, d, len, mask, triggers, hit);
}

std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
  BulletPhysics* p = physicsModule();
  return p ? p->overlapSphere(center, radius, mask, triggers) : std::vector<Collider*>{};
}

// The list is emptied before the module is looked up, so a caller that reuses it does not see old
// results when there is no module.
void overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask, QueryTriggers triggers) {
  out.clear();
  if (BulletPhysics* p = physicsModule()) p->overlapSphere(center, radius, mask, triggers, out);
}

void ignoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b) return;
  SF_PHYSICS(p->ignoreCollision(*a, *b, ignore))
}

bool isIgnoringCollision(Collider* a, Collider* b) {
  BulletPhysics* p = physicsModule();
  return p && a && b && p->isIgnoringCollision(*a, *b);
}

void ignoreLayerCollision(int a, int b, bool ignore) { SF_PHYSICS(p->ignoreLayerCollision(a, b, ignore)) }

bool isIgnoringLayerCollision(int a, int b) {
  BulletPhysics* p = physicsModule();
  return p && p->isIgnoringLayerCollision(a, b);
}

// The fallback equals the value the module starts with before its settings file is read.
Vec3 gravity() {
  BulletPhysics* p = physicsModule();
  return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void setGravity(Vec3 g) { SF_PHYSICS(p->setGravity(g)) }

void syncTransforms() { SF_PHYSICS(p->syncTransforms()) }

}  // namespace physics

//------------------------------------------------------------------------------------------------
// Registration
//------------------------------------------------------------------------------------------------
void registerPhysicsTypes(TypeRegistry& r) {
  {
    auto b = r.add<BoxCollider>("BoxCollider");
    colliderFields(b);
    b.field("size", &BoxCollider::size);
  }
  {
    auto b = r.add<SphereCollider>("SphereCollider");
    colliderFields(b);
    b.field("radius", &SphereCollider::radius);
  }
  {
    auto b = r.add<CapsuleCollider>("CapsuleCollider");
    colliderFields(b);
    b.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height).field("direction", &CapsuleCollider::direction);
  }
  {
    auto b = r.add<MeshCollider>("MeshCollider");
    colliderFields(b);
    b.field("mesh", &MeshCollider::mesh).field("convex", &MeshCollider::convex);
  }
  {
    // Terrain has no shape fields of its own: its samples come from a sibling component, and the
    // module puts zero in place of the registered center when it builds the shape.
    auto b = r.add<TerrainCollider>("TerrainCollider");
    colliderFields(b);
  }
  r.add<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("freezeRotationX", &Rigidbody::freezeRotationX)
      .field("freezeRotationY", &Rigidbody::freezeRotationY)
      .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
      .method("WakeUp", &Rigidbody::wakeUp)
      .method("Sleep", &Rigidbody::sleep);
}

}  // namespace sf
