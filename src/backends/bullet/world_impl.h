// Private to the Bullet backend: the world's tuning, its records for colliders and bodies, the
// broadphase filter and Impl, the state every part of the world works on. Each part lives in its
// own file: world_shapes.cpp (configuration, shapes), world_structure.cpp (colliders to actors and
// compound bodies), world_sync.cpp (push and pull), world_events.cpp (contacts and triggers),
// world_queries.cpp (rays and overlaps), world.cpp (the BulletPhysics calls).
//
// Sections:  [Tuning]  [Records]  [Impl]
//
// A step: fullSync (new and changed colliders and bodies) -> push (moved objects to Bullet) ->
// forces -> one Bullet step -> pull (moving bodies to their objects) -> buildEvents (touching pairs,
// sorted) -> dispatchEvents (diff with the last step's, then the hooks).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "backends/bullet/bullet_physics.h"
#include "backends/bullet/geometry.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "platform/codec.h"
#include "platform/engine.h"
#include "platform/heightfield.h"

namespace sf {

namespace bulletworld {

//------------------------------------------------------------------------------------------------
// [Tuning] (see the notes at the top of platform/physics.h)
//------------------------------------------------------------------------------------------------
constexpr float kContactOffset = 0.01f;   // a solid pair counts as touching up to this gap
constexpr float kRollingFriction = 0.2f;   // times the other side's friction
constexpr float kLinearSleep = 0.2f;      // m/s
constexpr float kAngularSleep = 0.25f;    // rad/s
constexpr float kRayEndSlack = 1e-4f;     // rays reach this far past their end, so a hit at the end counts
constexpr float kMaxRayLength = 1e6f;
constexpr int kFilterGroup = 1;           // every object collides by group; the filter callback decides
constexpr int kFilterMask = -1;

inline btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toSf(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toSf(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
inline bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

inline uint64_t keyOf(ComponentId id) { return (uint64_t(id.gen) << 32) | id.index; }
inline uint64_t keyOf(ObjectId id) { return (uint64_t(id.gen) << 32) | id.index; }

inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// Identifies an object's placement: `pose` changes whenever it or an ancestor (up to `stop`) moves,
// `path` whenever its chain of parents changes.
struct Chain {
  uint64_t pose = 0, path = 0;
};

inline Chain chainOf(const Object* o, const Object* stop = nullptr) {
  Chain c{1, 1};
  for (; o && o != stop; o = o->parent()) {
    uint64_t id = keyOf(o->id());
    c.path = mix(c.path, id);
    c.pose = mix(mix(c.pose, id), o->placementVersion());
  }
  // Whether the walk reached `stop` or the root: leaving the stop's subtree changes the path.
  c.path = mix(c.path, o ? 1 : 2);
  return c;
}

inline std::string describe(const Component& c) { return c.typeName() + " on '" + c.object().path() + "'"; }

// The per-step damping that scales a velocity by max(0, 1 - drag * dt), as Bullet's (1 - d)^dt.
inline float dampingFor(float drag, float dt) {
  if (!(drag > 0) || !(dt > 0)) return 0;
  float f = 1 - drag * dt;
  if (f <= 0) return 1;
  return std::clamp(1 - std::pow(f, 1 / dt), 0.0f, 1.0f);
}

//------------------------------------------------------------------------------------------------
// [Records]
//------------------------------------------------------------------------------------------------
struct BodyRec;
struct ColliderRec;

enum class Role : uint8_t { Static, Trigger, Follower, Child };

// What a collider's shape was built from; any change rebuilds it.
struct ShapeParams {
  ColliderShape kind = ColliderShape::Box;
  Role role = Role::Static;
  bool hull = false;
  Vec3 center{0}, scale{1}, size{0};
  float radius = 0, height = 0;
  int direction = 1;
  const void* data = nullptr;  // mesh or heightfield
  uint32_t version = 0;
  bool operator==(const ShapeParams&) const = default;
};

// One Bullet collision object: a body's (its solid colliders), or one static, trigger or follower
// collider's (a follower is a concave collider riding on a kinematic body).
struct Actor {
  enum class Kind : uint8_t { Body, Static, Trigger, Follower };
  Kind kind = Kind::Static;
  std::unique_ptr<btCollisionObject> object;
  BodyRec* body = nullptr;               // the body it belongs to (a Body actor: its own)
  std::vector<ColliderRec*> colliders;   // by compound child index; one unless a compound body
  uint32_t layers = 0;
  bool inWorld = false;
  ColliderRec* collider(int index) const {
    if (colliders.size() == 1) return colliders[0];
    if (index >= 0 && size_t(index) < colliders.size()) return colliders[size_t(index)];
    return colliders.empty() ? nullptr : colliders[0];
  }
};

struct ColliderRec {
  ComponentId id;
  ObjectId object;
  uint64_t seq = 0;
  ShapeParams params;
  bool built = false;
  std::unique_ptr<btCollisionShape> shape;  // null when the data could not make one
  std::unique_ptr<btTriangleMesh> triangles;
  Mesh mesh;                                     // keeps the data the shape was built from alive
  std::shared_ptr<const Heightfield> heightfield;
  Vec3 shapeOffset{0};   // the shape's centre in the object's local (unscaled) frame
  float volume = 0;
  float friction = 0.6f, bounciness = 0;
  int layer = 0;
  BodyRec* owner = nullptr;
  std::unique_ptr<Actor> actor;  // static, trigger and follower colliders
  int child = -1;                // index among the owner's compound children
  btTransform local = btTransform::getIdentity();  // children: the shape's pose in the owner's frame
  Chain chain;  // own actors: of the object; children: relative to the owner's object
  bool pending = false;  // waiting in the list of colliders to place
};

struct BodySettings {
  float mass = 0, drag = 0, angularDrag = 0, dt = 0;
  bool gravity = true, kinematic = false, lockX = false, lockY = false, lockZ = false;
  bool operator==(const BodySettings&) const = default;
};

struct BodyRec {
  ComponentId id;
  ObjectId object;
  uint64_t seq = 0;
  int depth = 0;
  Actor actor;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // a body with no solid collider collides with nothing
  std::vector<ColliderRec*> colliders;         // every collider it owns, by seq
  btTransform offset = btTransform::getIdentity();  // Bullet's body frame in the object's frame
  bool shapeDirty = true;  // in the list of bodies to rebuild
  bool created = false;
  BodySettings applied;
  bool appliedOnce = false;
  float badMass = NAN;  // the last bad mass logged
  Chain chain;
  // Forces added since the last step.
  btVector3 force{0, 0, 0}, torque{0, 0, 0}, impulse{0, 0, 0}, angularImpulse{0, 0, 0};
  bool pendingForces = false;
  bool moveP = false, moveR = false;
  Vec3 movePos{0};
  Quat moveRot{1, 0, 0, 0};
  bool wasActive = false;
  btVector3 preVelocity{0, 0, 0}, preAngular{0, 0, 0};
  btTransform lastGood = btTransform::getIdentity();
  bool nanLogged = false;
  btRigidBody* rigid() const { return static_cast<btRigidBody*>(actor.object.get()); }
  bool dynamic() const { return !applied.kinematic; }
};

// 0 static, 1 kinematic, 2 dynamic.
inline int motionOf(const Actor& a) {
  switch (a.kind) {
    case Actor::Kind::Body: return a.body->applied.kinematic ? 1 : 2;
    case Actor::Kind::Follower: return 1;
    case Actor::Kind::Trigger: return a.body ? (a.body->applied.kinematic ? 1 : 2) : 0;
    case Actor::Kind::Static: return 0;
  }
  return 0;
}

inline bool awakeOf(const Actor& a) {
  if (!a.body || !a.body->actor.object) return false;
  return a.body->actor.object->isActive();
}

inline Actor* actorOf(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }

// Two colliders by handle (a < b), for the ignored pairs.
struct IdPair {
  uint64_t a = 0, b = 0;
  bool operator==(const IdPair&) const = default;
};
struct PairHash {
  size_t operator()(const IdPair& k) const { return size_t(mix(k.a, k.b)); }
};
inline IdPair ordered(uint64_t a, uint64_t b) { return a < b ? IdPair{a, b} : IdPair{b, a}; }

// A touching pair found after a step, with what the events need (handles only: handlers may change
// anything while events are dispatched).
struct Touch {
  ContactPhase phase = ContactPhase::Begin;
  bool trigger = false;
  ComponentId collider[2];
  ObjectId object[2], bodyObject[2];
  Vec3 velocity[2];  // each side's velocity at the first contact point
  uint32_t firstPoint = 0, pointCount = 0;
};

// A touching collider pair found after a step (side 0 has the smaller key).
struct Entry {
  ColliderRec* side[2];
  Actor* actor[2];
  const btPersistentManifold* manifold;
  uint8_t points;  // bit k: the manifold's point k belongs to this pair
  bool swap, trigger, awake;
};

struct PointRec {
  Vec3 point, normal;  // normal pointing from side 1 toward side 0
  float separation;
};

// Layer pairs whose colliders only report their contacts and never push each other: a body a
// hundredth of a bullet's mass (the player's helicopter) is not thrown about by a round that grazes
// it, or by the solver's look-ahead at one about to strike. The pair drops out only while the solver
// gathers the step's contacts; to everything else it is solid, so its manifolds (and the events)
// stay, and the sweep of a fast body still stops that body at the surface it reaches in the step.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  uint32_t contactOnly[32] = {};  // bit b of row a: layers a and b do not push each other
  bool anyContactOnly = false;
  bool solving = false;
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!btCollisionDispatcher::needsResponse(a, b)) return false;
    return !solving || !anyContactOnly || pushes(actorOf(a), actorOf(b));
  }

 private:
  // Two actors push each other unless every layer of one is contact-only to every layer of the other.
  bool pushes(const Actor* a, const Actor* b) const {
    if (!a || !b) return true;
    for (uint32_t la = a->layers; la; la &= la - 1)
      if (b->layers & ~contactOnly[std::countr_zero(la)]) return true;
    return false;
  }
};

// Tells the dispatcher when the solver is gathering contacts.
class LayeredWorld : public btDiscreteDynamicsWorld {
 public:
  LayeredWorld(LayerDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c), dispatcher_(d) {}
  void solveConstraints(btContactSolverInfo& info) override {
    dispatcher_->solving = true;
    btDiscreteDynamicsWorld::solveConstraints(info);
    dispatcher_->solving = false;
  }

 private:
  LayerDispatcher* dispatcher_;
};

//------------------------------------------------------------------------------------------------
// [Impl]
//------------------------------------------------------------------------------------------------

// Bullet lays out pools of 4096 contact manifolds and 4096 collision algorithms up front and walks
// every element, so all 4.4 MB are resident from the start. A mission keeps far fewer pairs in
// contact; past the pool Bullet takes what it needs from the heap.
inline btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace bulletworld

// Only the Bullet backend's files include this header.
using namespace bulletworld;

struct BulletPhysics::Impl : btOverlapFilterCallback {
  explicit Impl(Engine& e) : engine(e) {
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(this);
    world.setGravity(bt(gravity));
    for (uint32_t& row : matrix) row = 0xffffffffu;
  }
  ~Impl() override {
    // Bullet's world must let go of every object before the records that own them go.
    for (ColliderRec* r : colliderList)
      if (r->actor) removeActor(*r->actor);
    for (BodyRec* b : bodyList) removeActor(b->actor);
  }

  Engine& engine;
  btDefaultCollisionConfiguration config{poolSizes()};
  LayerDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  LayeredWorld world{&dispatcher, &broadphase, &solver, &config};

  Vec3 gravity{0, -9.81f, 0};
  uint32_t matrix[32];
  bool configLoaded = false;

  std::unordered_map<uint64_t, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<uint64_t, std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<uint64_t, BodyRec*> bodyByObject;
  std::vector<ColliderRec*> colliderList;  // registration order
  std::vector<BodyRec*> bodyList;          // parents before children, then registration order
  // What the next structure sync has to look at; a re-parenting makes it look at everything.
  std::vector<ColliderRec*> pendingColliders;
  std::vector<BodyRec*> pendingBodies;
  std::vector<BodyRec*> dirtyBodies;
  bool fullResync = false;
  uint64_t nextSeq = 1;
  std::unordered_set<IdPair, PairHash> ignored;

  // Events
  // Touching pairs: this step's (entries, sorted through `order`) and the last step's.
  struct LastPair {
    ComponentId a, b;
    bool trigger;
  };
  std::vector<pairs::Key> lastKeys, curKeys;
  std::vector<LastPair> lastPairs;
  std::vector<Entry> entries;
  std::vector<std::pair<pairs::Key, uint32_t>> order;
  std::vector<Touch> events;
  std::vector<PointRec> points;
  std::vector<pairs::Diff> diffs;
  // Query scratch (queries never call out to game code, so they are not re-entered).
  std::vector<btCollisionObject*> candidates;
  int steps = 0;
  float lastDt = 0.02f;

  // --- helpers ---
  Object* object(ObjectId id) const { return engine.world().get(id); }
  Component* component(ComponentId id) const { return engine.world().get(id); }
  int layerOf(int layer) const { return layer >= 0 && layer < 32 ? layer : 0; }

  void ensureConfig();
  void removeActor(Actor& a) {
    if (!a.inWorld || !a.object) return;
    if (auto* rb = btRigidBody::upcast(a.object.get())) world.removeRigidBody(rb);
    else world.removeCollisionObject(a.object.get());
    a.inWorld = false;
  }
  void addActor(Actor& a) {
    if (a.inWorld || !a.object) return;
    if (auto* rb = btRigidBody::upcast(a.object.get())) world.addRigidBody(rb, kFilterGroup, kFilterMask);
    else world.addCollisionObject(a.object.get(), kFilterGroup, kFilterMask);
    a.inWorld = true;
  }

  // --- filter ---
  bool collidersAllowed(const ColliderRec& a, const ColliderRec& b) const {
    if (!(matrix[a.layer] & (1u << b.layer))) return false;
    if (!ignored.empty() && ignored.count(ordered(keyOf(a.id), keyOf(b.id)))) return false;
    return true;
  }
  bool pairAllowed(const Actor& a, const Actor& b) const {
    if (a.body && a.body == b.body) return false;
    if (!a.layers || !b.layers) return false;
    int ma = motionOf(a), mb = motionOf(b);
    bool trigger = a.kind == Actor::Kind::Trigger || b.kind == Actor::Kind::Trigger;
    if (trigger ? (ma == 0 && mb == 0) : (ma != 2 && mb != 2)) return false;
    for (const ColliderRec* ca : a.colliders)
      for (const ColliderRec* cb : b.colliders)
        if (collidersAllowed(*ca, *cb)) return true;
    return false;
  }
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Actor* a = actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Actor* b = actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;  // temporary query objects
    return pairAllowed(*a, *b);
  }
  void refresh(Actor& a) {
    if (a.inWorld) world.refreshBroadphaseProxy(a.object.get());
  }
  // Drops the overlapping pairs the filter no longer allows.
  void refilterPairs() {
    struct Drop : btOverlapCallback {
      Impl* self;
      bool processOverlap(btBroadphasePair& p) override { return !self->needBroadphaseCollision(p.m_pProxy0, p.m_pProxy1); }
    } drop;
    drop.self = this;
    world.getPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
  }
  Actor* actorOfCollider(ColliderRec& r) {
    if (r.actor) return r.actor.get();
    if (r.owner && r.child >= 0) return &r.owner->actor;
    return nullptr;
  }

  // --- placement ---
  // The pose of a collider's shape in world space.
  btTransform colliderWorld(const Object& o, const ColliderRec& r) const {
    return pose(o.transformPoint(r.shapeOffset), o.rotation());
  }
  // A child's shape pose in its owner's (unscaled) object frame.
  btTransform childLocal(const Object& bodyObj, const Object& o, const ColliderRec& r) const {
    Quat inv = inverse(bodyObj.rotation());
    Vec3 p = inv * (o.transformPoint(r.shapeOffset) - bodyObj.position());
    return pose(p, glm::normalize(inv * o.rotation()));
  }
  void setBodyPose(BodyRec& b, const btTransform& objectPose) {
    btRigidBody* body = b.rigid();
    btTransform t = objectPose * b.offset;
    body->setWorldTransform(t);
    // A kinematic body keeps its previous pose here, so Bullet gives it the velocity of the move.
    if (!b.applied.kinematic) body->setInterpolationWorldTransform(t);
    if (b.actor.inWorld) world.updateSingleAabb(body);
  }
  void queue(ColliderRec& r) {
    if (r.pending) return;
    r.pending = true;
    pendingColliders.push_back(&r);
  }
  void markDirty(BodyRec& b) {
    if (b.shapeDirty) return;
    b.shapeDirty = true;
    dirtyBodies.push_back(&b);
  }
  bool structurePending() const {
    return fullResync || !pendingColliders.empty() || !pendingBodies.empty() || !dirtyBodies.empty();
  }
  BodyRec* findOwner(const Object* o) const {
    for (; o; o = o->parent()) {
      auto it = bodyByObject.find(keyOf(o->id()));
      if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
  }

  // --- structure ---
  ShapeParams paramsOf(const Collider& c, const BodyRec* owner) const;
  void buildShape(ColliderRec& r, const Collider& c);
  void placeCollider(ColliderRec& r, std::unique_ptr<btCollisionShape> oldShape);
  void updateCollider(ColliderRec& r, const Collider& c);
  void createOwnActor(ColliderRec& r);
  void detachFromOwner(ColliderRec& r);
  void rebuildBody(BodyRec& b);
  void applySettings(BodyRec& b, const Rigidbody& rb, float dt, bool force);
  btVector3 inertiaOf(BodyRec& b, float mass) const;
  void removeCollider(uint64_t key);
  void removeBody(uint64_t key);
  void syncStructure();
  void fullSync(float dt);
  void push();
  void pull();
  void buildEvents();
  void dispatchEvents();
  BodyRec* live(const Rigidbody& rb);

  // --- queries ---
  struct Hit {
    float t;
    Vec3 normal;
    ColliderRec* rec;
  };
  std::vector<Hit> hitScratch;
  // Copies of the lists to walk while the walk may remove from them (kept to reuse their memory).
  std::vector<BodyRec*> bodyWalk;
  Contact contactEvent;
  std::vector<btCollisionObject*> overlapFound;  // scratch of overlapSphere
  std::vector<ColliderRec*> overlapHits;  // refilled for each contact event, so its points keep their memory
  std::vector<ColliderRec*> colliderWalk;
  btTransform shapeWorld(const Actor& a, int child) const {
    const btTransform& t = a.object->getWorldTransform();
    if (a.kind == Actor::Kind::Body && a.body->compound) return t * a.body->compound->getChildTransform(child);
    return t;
  }
  bool rayShape(const ColliderRec& r, const Actor& a, const btTransform& t, Vec3 from, Vec3 dir, float reach, float& dist,
                Vec3& normal) const;
  static bool nearer(const Hit& a, const Hit& b) { return a.t != b.t ? a.t < b.t : a.rec->seq < b.rec->seq; }
  /// Every hit nearest first, or with closestOnly just the nearest (ties: the first added).
  void rayQuery(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, QueryTriggers triggers, std::vector<Hit>& hits,
                bool closestOnly = false);
  void fillHit(const Hit& h, Vec3 origin, Vec3 dir, RaycastHit& out) const;
};

}  // namespace sf
