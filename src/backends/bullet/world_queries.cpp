// The Bullet world's queries: rays and sphere overlaps against colliders, with their layer masks;
// BulletPhysics::raycast and overlapSphere.
#include "backends/bullet/world_impl.h"

namespace sf {

//------------------------------------------------------------------------------------------------
// [Queries]
//------------------------------------------------------------------------------------------------
namespace {

// Keeps the nearest hit of one shape test. Lowering m_closestHitFraction makes Bullet pass over
// anything farther along the ray, so the last accepted result is the closest.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  btVector3 normal{0, 0, 0};
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // Depending on the shape, Bullet gives the normal in world or in local space; a local one is
    // rotated by the object's basis. This reads m_collisionObject, so that has to be set first.
    normal = normalInWorldSpace ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct Candidates : btBroadphaseRayCallback {
  std::vector<btCollisionObject*>& found;
  Candidates(std::vector<btCollisionObject*>& out, const btVector3& from, const btVector3& to) : found(out) {
    found.clear();
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // Slab-test data for the broadphase: a zero component gets a huge inverse in place of a
      // division by zero, and the sign tells which side of a box the ray meets first. Direction
      // (0, -1, 0) gives inverse (large, -1, large) and signs 0, 1, 0.
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

struct AnyContact : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                           int) override {
    // Bullet can report points that are still a small gap apart, so only touching or penetrating
    // ones (distance zero or below) count.
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

}  // namespace

// Casts against one collider placed at t: box, sphere and capsule in the shape's local space,
// others through Bullet's own ray test. dir must have unit length, since dist is a distance along
// it. dist and normal hold a result only when this returns true.
bool BulletPhysics::Impl::rayShape(const ColliderRec& r, const Actor& a, const btTransform& t, Vec3 from, Vec3 dir,
                                   float reach, float& dist, Vec3& normal) const {
  const btCollisionShape* s = r.shape.get();
  btVector3 lp = t.invXform(bt(from));
  // The transpose of a rotation is its inverse. A direction takes no translation, and lengths are
  // unchanged, so a local hit distance is also the world distance.
  btVector3 ld = t.getBasis().transpose() * bt(dir);
  Vec3 p = toSf(lp), d = toSf(ld), n;
  bool hit = false;
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = geom::rayBox(p, d, toSf(static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin()), reach, dist, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      hit = geom::raySphere(p, d, static_cast<const btSphereShape*>(s)->getRadius(), reach, dist, n);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      hit = geom::rayCapsule(p, d, c->getRadius(), c->getHalfHeight(), c->getUpAxis(), reach, dist, n);
      break;
    }
    default: {
      if (s->isConvex()) {
        btGjkEpaSolver2::sResults res;
        // A negative distance means that the ray starts inside the convex shape, which is treated
        // as a miss.
        if (btGjkEpaSolver2::SignedDistance(bt(from), 0, static_cast<const btConvexShape*>(s), t, res) < 0) return false;
      }
      ClosestRay cb;
      cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      // A concave mesh is hit on its front faces only, so triangle winding matters; buildShape
      // corrects it for mirrored scales. Terrain does not get this flag.
      if (r.params.kind == ColliderShape::Mesh && !s->isConvex()) cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
      btTransform f(btQuaternion::getIdentity(), bt(from)), e(btQuaternion::getIdentity(), bt(from + dir * reach));
      btCollisionWorld::rayTestSingle(f, e, a.object.get(), s, t, cb);
      if (!cb.hasHit()) return false;
      dist = cb.m_closestHitFraction * reach;
      normal = glm::normalize(toSf(cb.normal));
      return true;
    }
  }
  if (hit) normal = toSf(t.getBasis() * bt(n));
  return hit;
}

void BulletPhysics::Impl::rayQuery(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, QueryTriggers triggers,
                                   std::vector<Hit>& hits, bool closestOnly) {
  hits.clear();
  syncStructure();
  // An infinite maxDistance passes and is capped below; NaN and negative values end the query with
  // hits empty.
  if (!finite(origin) || !finite(dir) || std::isnan(maxDistance) || maxDistance < 0) return;
  float len = glm::length(dir);
  if (!(len > 1e-12f)) return;
  Vec3 d = dir / len;
  float maxD = std::min(maxDistance, kMaxRayLength);
  // The ray runs slightly past the limit so that a surface right at the end is still met. If the
  // cap allows such lengths, maxD 100 adds 1 * kRayEndSlack and maxD 5000 adds 5 * kRayEndSlack.
  float reach = maxD + kRayEndSlack * std::max(1.0f, maxD * 1e-3f);
  btVector3 from = bt(origin), to = bt(origin + d * reach);
  Candidates cand(candidates, from, to);
  broadphase.rayTest(from, to, cand);
  for (btCollisionObject* o : cand.found) {
    const Actor* a = actorOf(o);
    if (!a || !(a->layers & mask)) continue;
    if (triggers == QueryTriggers::Ignore && a->kind == Actor::Kind::Trigger) continue;
    for (int i = 0; i < int(a->colliders.size()); ++i) {
      ColliderRec* r = a->colliders[size_t(i)];
      if (!(mask & (1u << r->layer)) || !r->shape) continue;
      float t;
      Vec3 n;
      if (!rayShape(*r, *a, shapeWorld(*a, i), origin, d, reach, t, n)) continue;
      Hit h{t, n, r};
      // In closest mode entry 0 is replaced only by a nearer hit, using the same ordering as the
      // full sort.
      if (!closestOnly || hits.empty()) hits.push_back(h);
      else if (nearer(h, hits[0])) hits[0] = h;
    }
  }
  if (!closestOnly) std::sort(hits.begin(), hits.end(), nearer);
}

void BulletPhysics::Impl::fillHit(const Hit& h, Vec3 origin, Vec3 dir, RaycastHit& out) const {
  out.distance = h.t;
  // h.t was measured along the unit direction, so the caller's dir is normalised again here.
  out.point = origin + glm::normalize(dir) * h.t;
  out.normal = h.normal;
  out.collider = Ref<Collider>::fromId(h.rec->id);
  out.object = Ref<Object>::fromId(h.rec->object);
  out.bodyObject = Ref<Object>::fromId(h.rec->owner ? h.rec->owner->object : h.rec->object);
  if (Object* o = object(h.rec->object)) {
    out.tag = o->tag();
    out.layerName = engine.scenes().layerName(o->layer());
  }
}

// Finds the body's record and makes sure that it is built, or returns null. The lookup is repeated
// because syncStructure may change the map and leave the first iterator invalid; the lookup before
// it spares unknown bodies the sync.
BodyRec* BulletPhysics::Impl::live(const Rigidbody& rb) {
  auto it = bodies.find(keyOf(rb.id()));
  if (it == bodies.end()) return nullptr;
  syncStructure();
  it = bodies.find(keyOf(rb.id()));
  if (it == bodies.end()) return nullptr;
  BodyRec* b = it->second.get();
  if (!b->created) rebuildBody(*b);
  return b->created ? b : nullptr;
}


bool BulletPhysics::raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, QueryTriggers triggers, RaycastHit* hit) {
  // The scratch list is reused between calls to save allocations, so its contents last only until
  // the next raycast.
  std::vector<Impl::Hit>& hits = impl_->hitScratch;
  impl_->rayQuery(origin, dir, maxDistance, mask, triggers, hits, true);
  if (hits.empty()) return false;
  if (hit) impl_->fillHit(hits.front(), origin, dir, *hit);
  return true;
}

std::vector<RaycastHit> BulletPhysics::raycastAll(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask,
                                                  QueryTriggers triggers) {
  std::vector<Impl::Hit> hits;
  impl_->rayQuery(origin, dir, maxDistance, mask, triggers, hits);
  std::vector<RaycastHit> out(hits.size());
  for (size_t i = 0; i < hits.size(); ++i) impl_->fillHit(hits[i], origin, dir, out[i]);
  return out;
}

std::vector<Collider*> BulletPhysics::overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
  std::vector<Collider*> out;
  overlapSphere(center, radius, mask, triggers, out);
  return out;
}

void BulletPhysics::overlapSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                  std::vector<Collider*>& out) {
  Impl& m = *impl_;
  m.syncStructure();
  // Cleared before the checks, so bad input gives an empty list and not stale results. The negated
  // comparison below also catches a NaN radius; zero is accepted.
  out.clear();
  if (!finite(center) || !(radius >= 0) || !std::isfinite(radius)) return;
  struct Box : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>& found;
    explicit Box(std::vector<btCollisionObject*>& f) : found(f) { found.clear(); }
    bool process(const btBroadphaseProxy* p) override {
      found.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
      return true;
    }
  } box(m.overlapFound);
  btVector3 c = bt(center), ext(radius, radius, radius);
  m.broadphase.aabbTest(c - ext, c + ext, box);
  std::vector<ColliderRec*>& hits = m.overlapHits;
  hits.clear();
  // Used in the default branch alone. A zero radius becomes 1e-4 here, while the geom tests take
  // the radius as given.
  btSphereShape sphereShape(std::max(radius, 1e-4f));
  btCollisionObject sphere;
  sphere.setCollisionShape(&sphereShape);
  sphere.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
  for (btCollisionObject* o : box.found) {
    const Actor* a = actorOf(o);
    if (!a || !(a->layers & mask)) continue;
    if (triggers == QueryTriggers::Ignore && a->kind == Actor::Kind::Trigger) continue;
    for (int i = 0; i < int(a->colliders.size()); ++i) {
      ColliderRec* r = a->colliders[size_t(i)];
      if (!(mask & (1u << r->layer)) || !r->shape) continue;
      btTransform t = m.shapeWorld(*a, i);
      // A sphere looks the same under rotation, so moving its centre into the shape's space is
      // enough.
      Vec3 lc = toSf(t.invXform(c));
      const btCollisionShape* s = r->shape.get();
      bool hit = false;
      switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
          hit = geom::sphereOverlapsBox(lc, radius, toSf(static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin()));
          break;
        case SPHERE_SHAPE_PROXYTYPE:
          hit = geom::sphereOverlapsSphere(lc, radius, static_cast<const btSphereShape*>(s)->getRadius());
          break;
        case CAPSULE_SHAPE_PROXYTYPE: {
          auto* cs = static_cast<const btCapsuleShape*>(s);
          hit = geom::sphereOverlapsCapsule(lc, radius, cs->getRadius(), cs->getHalfHeight(), cs->getUpAxis());
          break;
        }
        default: {
          btCollisionObject tmp;
          tmp.setCollisionShape(const_cast<btCollisionShape*>(s));
          tmp.setWorldTransform(t);
          AnyContact cb;
          m.world.contactPairTest(&sphere, &tmp, cb);
          hit = cb.hit;
          break;
        }
      }
      if (hit) hits.push_back(r);
    }
  }
  // Sorting by seq makes the result independent of broadphase order. It also has to come before
  // std::unique, which removes only neighbouring duplicates.
  std::sort(hits.begin(), hits.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->seq < b->seq; });
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  for (ColliderRec* r : hits)
    if (Component* comp = m.component(r->id)) out.push_back(static_cast<Collider*>(comp));
}

}  // namespace sf
