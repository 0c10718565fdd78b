// The Bullet world behind platform/physics.h: records for colliders and bodies, the sync of the
// scene into Bullet before each step and back after it, the broadphase filter, contact and trigger
// events, and the queries.
//
// Sections:  [Tuning]  [Records]  [Impl]  [Configuration]  [Shapes]  [Structure]  [Push and pull]
//            [Events]  [Queries]  [BulletPhysics]
//
// A step: fullSync (new and changed colliders and bodies) -> push (moved objects to Bullet) ->
// forces -> one Bullet step -> pull (moving bodies to their objects) -> buildEvents (touching pairs,
// sorted) -> dispatchEvents (diff with the last step's, then the hooks).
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

namespace {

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

btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
Vec3 toSf(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat toSf(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

uint64_t keyOf(ComponentId id) { return (uint64_t(id.gen) << 32) | id.index; }
uint64_t keyOf(ObjectId id) { return (uint64_t(id.gen) << 32) | id.index; }

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccdull;
}

// Identifies an object's placement: `pose` changes whenever it or an ancestor (up to `stop`) moves,
// `path` whenever its chain of parents changes.
struct Chain {
  uint64_t pose = 0, path = 0;
};

Chain chainOf(const Object* o, const Object* stop = nullptr) {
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

std::string describe(const Component& c) { return c.typeName() + " on '" + c.object().path() + "'"; }

// The per-step damping that scales a velocity by max(0, 1 - drag * dt), as Bullet's (1 - d)^dt.
float dampingFor(float drag, float dt) {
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
int motionOf(const Actor& a) {
  switch (a.kind) {
    case Actor::Kind::Body: return a.body->applied.kinematic ? 1 : 2;
    case Actor::Kind::Follower: return 1;
    case Actor::Kind::Trigger: return a.body ? (a.body->applied.kinematic ? 1 : 2) : 0;
    case Actor::Kind::Static: return 0;
  }
  return 0;
}

bool awakeOf(const Actor& a) {
  if (!a.body || !a.body->actor.object) return false;
  return a.body->actor.object->isActive();
}

Actor* actorOf(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }

// Two colliders by handle (a < b), for the ignored pairs.
struct IdPair {
  uint64_t a = 0, b = 0;
  bool operator==(const IdPair&) const = default;
};
struct PairHash {
  size_t operator()(const IdPair& k) const { return size_t(mix(k.a, k.b)); }
};
IdPair ordered(uint64_t a, uint64_t b) { return a < b ? IdPair{a, b} : IdPair{b, a}; }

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

}  // namespace

//------------------------------------------------------------------------------------------------
// [Impl]
//------------------------------------------------------------------------------------------------

// Bullet lays out pools of 4096 contact manifolds and 4096 collision algorithms up front and walks
// every element, so all 4.4 MB are resident from the start. A mission keeps far fewer pairs in
// contact; past the pool Bullet takes what it needs from the heap.
static btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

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

//------------------------------------------------------------------------------------------------
// [Configuration] data/physics.json
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::ensureConfig() {
  if (configLoaded) return;
  configLoaded = true;
  auto path = engine.config().dataDir / "physics.json";
  std::ifstream in(path);
  if (!in) return;
  const std::string file = path.string();
  nlohmann::json j;
  try {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (jsonNestingDepth(text) > kMaxJsonDepth) throw std::runtime_error("arrays and objects nested too deeply");
    j = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    log::error(file + ": not valid JSON (" + e.what() + "); using the default physics settings");
    return;
  }
  if (!j.is_object()) {
    log::error(file + ": expected an object; using the default physics settings");
    return;
  }
  if (j.contains("gravity")) {
    const auto& g = j["gravity"];
    if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
      gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    else
      log::error(file + ": \"gravity\" must be [x, y, z]");
  }
  // A list of [layer, layer] pairs (by name or index); each good pair goes to `apply`.
  auto layerPairs = [&](const char* key, auto apply) {
    if (!j.contains(key)) return;
    const auto& l = j[key];
    if (!l.is_array()) {
      log::error(file + ": \"" + key + "\" must be an array of [layer, layer] pairs");
      return;
    }
    for (size_t i = 0; i < l.size(); ++i) {
      const auto& p = l[i];
      auto idx = [&](const nlohmann::json& v) {
        if (v.is_number_integer()) return v.get<int>() >= 0 && v.get<int>() < 32 ? v.get<int>() : -1;
        if (v.is_string()) return engine.scenes().layerIndex(v.get<std::string>());
        return -1;
      };
      int a = p.is_array() && p.size() == 2 ? idx(p[0]) : -1;
      int b = p.is_array() && p.size() == 2 ? idx(p[1]) : -1;
      if (a < 0 || b < 0) {
        log::error(file + ": " + key + "[" + std::to_string(i) + "]: expected two known layers, got " + p.dump());
        continue;
      }
      apply(a, b);
    }
  };
  layerPairs("ignoreLayerCollisions", [&](int a, int b) {
    matrix[a] &= ~(1u << b);
    matrix[b] &= ~(1u << a);
  });
  layerPairs("contactOnlyLayerCollisions", [&](int a, int b) {
    dispatcher.contactOnly[a] |= 1u << b;
    dispatcher.contactOnly[b] |= 1u << a;
    dispatcher.anyContactOnly = true;
  });
  world.setGravity(bt(gravity));
}

//------------------------------------------------------------------------------------------------
// [Shapes]
//------------------------------------------------------------------------------------------------
ShapeParams BulletPhysics::Impl::paramsOf(const Collider& c, const BodyRec* owner) const {
  ShapeParams p;
  p.kind = c.shape();
  p.center = c.center;
  p.scale = c.object().lossyScale();
  bool concave = false;
  switch (p.kind) {
    case ColliderShape::Box: p.size = static_cast<const BoxCollider&>(c).size; break;
    case ColliderShape::Sphere: p.radius = static_cast<const SphereCollider&>(c).radius; break;
    case ColliderShape::Capsule: {
      const auto& cc = static_cast<const CapsuleCollider&>(c);
      p.radius = cc.radius;
      p.height = cc.height;
      p.direction = cc.direction;
      break;
    }
    case ColliderShape::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      p.data = mc.mesh.get();
      p.version = mc.mesh ? mc.mesh->version : 0;
      p.hull = mc.convex;
      concave = !mc.convex;
      break;
    }
    case ColliderShape::Terrain: {
      concave = true;
      p.center = Vec3(0);
      for (Component* comp : c.object().components())
        if (auto* src = dynamic_cast<const HeightfieldSource*>(comp)) {
          p.data = src->heightfield().get();
          break;
        }
      break;
    }
  }
  if (!owner) {
    p.role = c.isTrigger ? Role::Trigger : Role::Static;
  } else if (c.isTrigger) {
    p.role = Role::Trigger;
  } else if (concave) {
    const auto* rb = static_cast<const Rigidbody*>(component(owner->id));
    bool kinematic = owner->appliedOnce ? owner->applied.kinematic : rb && rb->isKinematic;
    if (kinematic) {
      p.role = Role::Follower;
    } else {
      p.role = Role::Child;
      p.hull = true;  // a dynamic body needs a convex shape
    }
  } else {
    p.role = Role::Child;
  }
  return p;
}

void BulletPhysics::Impl::buildShape(ColliderRec& r, const Collider& c) {
  const ShapeParams& p = r.params;
  r.shape.reset();
  r.triangles.reset();
  r.mesh.reset();
  r.heightfield.reset();
  r.shapeOffset = p.center;
  r.volume = 0;
  Vec3 s = glm::abs(p.scale);
  auto bad = [&](const std::string& why) { log::error(describe(c) + ": " + why + "; the collider is left out"); };
  if (!finite(p.scale) || !finite(p.center)) return bad("non-finite scale or centre");
  switch (p.kind) {
    case ColliderShape::Box: {
      if (!finite(p.size)) return bad("non-finite size");
      Vec3 half = glm::max(glm::abs(p.size) * s * 0.5f, Vec3(1e-4f));
      r.shape = std::make_unique<btBoxShape>(bt(half));
      r.volume = 8 * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Sphere: {
      if (!std::isfinite(p.radius)) return bad("non-finite radius");
      float rad = std::max(std::fabs(p.radius) * std::max({s.x, s.y, s.z}), 1e-4f);
      r.shape = std::make_unique<btSphereShape>(rad);
      r.volume = 4.18879f * rad * rad * rad;
      break;
    }
    case ColliderShape::Capsule: {
      if (!std::isfinite(p.radius) || !std::isfinite(p.height)) return bad("non-finite radius or height");
      int axis = p.direction;
      if (axis < 0 || axis > 2) {
        log::warning(describe(c) + ": direction must be 0, 1 or 2; using 1 (y)");
        axis = 1;
      }
      float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      float rad = std::max(std::fabs(p.radius) * other, 1e-4f);
      float len = std::max(std::fabs(p.height) * s[axis] - 2 * rad, 0.0f);
      if (axis == 0) r.shape = std::make_unique<btCapsuleShapeX>(rad, len);
      else if (axis == 1) r.shape = std::make_unique<btCapsuleShape>(rad, len);
      else r.shape = std::make_unique<btCapsuleShapeZ>(rad, len);
      r.volume = 3.14159265f * rad * rad * len + 4.18879f * rad * rad * rad;
      break;
    }
    case ColliderShape::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      const MeshData* m = mc.mesh.get();
      if (!m) return bad("no mesh");
      const std::string name = "mesh '" + m->name + "'";
      if (m->indices.size() % 3 != 0) return bad(name + " has an index count that is not a multiple of 3");
      for (uint32_t i : m->indices)
        if (i >= m->positions.size()) return bad(name + " has an index out of range");
      for (Vec3 v : m->positions)
        if (!finite(v)) return bad(name + " has a non-finite vertex");
      bool flip = p.scale.x * p.scale.y * p.scale.z < 0;
      int good = 0;
      Vec3 lo(INFINITY), hi(-INFINITY);
      for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        Vec3 a = m->positions[m->indices[i]] * p.scale, b = m->positions[m->indices[i + 1]] * p.scale,
             d = m->positions[m->indices[i + 2]] * p.scale;
        if (glm::length(glm::cross(b - a, d - a)) > 1e-12f) ++good;
      }
      if (good == 0) return bad(name + " has no triangle with an area (degenerate)");
      if (p.hull) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 v : m->positions) {
          Vec3 q = v * p.scale;
          hull->addPoint(bt(q), false);
          lo = glm::min(lo, q);
          hi = glm::max(hi, q);
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        Vec3 ext = hi - lo;
        r.volume = ext.x * ext.y * ext.z * 0.5f;
        r.shape = std::move(hull);
      } else {
        r.triangles = std::make_unique<btTriangleMesh>(true, false);
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
          Vec3 a = m->positions[m->indices[i]] * p.scale, b = m->positions[m->indices[i + 1]] * p.scale,
               d = m->positions[m->indices[i + 2]] * p.scale;
          if (glm::length(glm::cross(b - a, d - a)) <= 1e-12f) continue;
          if (flip) std::swap(b, d);
          r.triangles->addTriangle(bt(a), bt(b), bt(d), false);
        }
        r.shape = std::make_unique<btBvhTriangleMeshShape>(r.triangles.get(), true, true);
      }
      r.mesh = mc.mesh;
      break;
    }
    case ColliderShape::Terrain: {
      std::shared_ptr<const Heightfield> hf;
      for (Component* comp : c.object().components())
        if (auto* src = dynamic_cast<const HeightfieldSource*>(comp)) {
          hf = src->heightfield();
          break;
        }
      if (!hf) return bad("no sibling component provides a heightfield");
      if (r.params.role == Role::Child) return bad("a terrain cannot move with a dynamic body");
      if (hf->columns < 2 || hf->rows < 2 || hf->heights.size() != size_t(hf->columns) * size_t(hf->rows) ||
          !(hf->cellSize > 0) || !std::isfinite(hf->cellSize))
        return bad("the heightfield's size does not match its samples");
      float lo = INFINITY, hi = -INFINITY;
      for (float h : hf->heights) {
        if (!std::isfinite(h)) return bad("the heightfield has a non-finite height");
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
      auto shape = std::make_unique<btHeightfieldTerrainShape>(hf->columns, hf->rows, hf->heights.data(), lo, hi, 1, false);
      shape->setLocalScaling(btVector3(hf->cellSize * s.x, s.y, hf->cellSize * s.z));
      // After the scaling: ray casts against terrain walk this grid instead of every cell.
      shape->buildAccelerator();
      r.shapeOffset = Vec3((hf->columns - 1) * hf->cellSize * 0.5f, (lo + hi) * 0.5f, (hf->rows - 1) * hf->cellSize * 0.5f);
      r.shape = std::move(shape);
      r.heightfield = std::move(hf);
      break;
    }
  }
}

//------------------------------------------------------------------------------------------------
// [Structure] colliders to actors and compound bodies
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::createOwnActor(ColliderRec& r) {
  Object* o = object(r.object);
  if (!o || !r.shape) return;
  auto a = std::make_unique<Actor>();
  a->body = r.params.role == Role::Static ? nullptr : r.owner;
  btTransform t = colliderWorld(*o, r);
  switch (r.params.role) {
    case Role::Follower: {
      a->kind = Actor::Kind::Follower;
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, r.shape.get());
      auto body = std::make_unique<btRigidBody>(ci);
      body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                              ~btCollisionObject::CF_STATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      a->object = std::move(body);
      break;
    }
    case Role::Trigger: {
      a->kind = Actor::Kind::Trigger;
      a->object = std::make_unique<btCollisionObject>();
      int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
      flags |= a->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      a->object->setCollisionFlags(flags);
      a->object->setCollisionShape(r.shape.get());
      a->object->setActivationState(a->body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      break;
    }
    default: {
      a->kind = Actor::Kind::Static;
      a->object = std::make_unique<btCollisionObject>();
      a->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      a->object->setCollisionShape(r.shape.get());
      // Static objects sleep, so bodies asleep on them cost nothing.
      a->object->setActivationState(ISLAND_SLEEPING);
      break;
    }
  }
  a->object->setWorldTransform(t);
  a->object->setInterpolationWorldTransform(t);
  a->object->setFriction(r.friction);
  a->object->setRestitution(r.bounciness);
  a->object->setUserPointer(a.get());
  a->colliders = {&r};
  a->layers = 1u << r.layer;
  r.actor = std::move(a);
  r.chain = chainOf(o);
  addActor(*r.actor);
}

void BulletPhysics::Impl::detachFromOwner(ColliderRec& r) {
  BodyRec* b = r.owner;
  if (r.actor) {
    removeActor(*r.actor);
    r.actor.reset();
  }
  if (!b) return;
  b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &r), b->colliders.end());
  r.owner = nullptr;
  if (r.child >= 0) {
    r.child = -1;
    // The owner's shape still points at this collider's: rebuild it before that goes.
    rebuildBody(*b);
  }
}

void BulletPhysics::Impl::placeCollider(ColliderRec& r, std::unique_ptr<btCollisionShape> oldShape) {
  if (r.actor) {
    removeActor(*r.actor);
    r.actor.reset();
  }
  bool wasChild = r.child >= 0;
  if (r.params.role == Role::Child) {
    if (r.owner) markDirty(*r.owner);
  } else {
    r.child = -1;
    createOwnActor(r);
  }
  // The owner's compound may still hold the old shape: rebuild it now, while that still exists.
  if (wasChild && r.owner) rebuildBody(*r.owner);
  oldShape.reset();
}

void BulletPhysics::Impl::updateCollider(ColliderRec& r, const Collider& c) {
  ShapeParams p = paramsOf(c, r.owner);
  int layer = layerOf(c.object().layer());
  if (r.built && p == r.params) {
    if (layer != r.layer) {
      r.layer = layer;
      if (Actor* a = actorOfCollider(r)) {
        a->layers = 0;
        for (ColliderRec* x : a->colliders) a->layers |= 1u << x->layer;
        refresh(*a);
      }
    }
    if (c.friction != r.friction || c.bounciness != r.bounciness) {
      r.friction = c.friction;
      r.bounciness = c.bounciness;
      if (r.actor) {
        r.actor->object->setFriction(r.friction);
        r.actor->object->setRestitution(r.bounciness);
      } else if (r.owner && r.owner->actor.object && !r.owner->actor.colliders.empty() &&
                 r.owner->actor.colliders[0] == &r) {
        r.owner->actor.object->setFriction(r.friction);
        r.owner->actor.object->setRestitution(r.bounciness);
      }
    }
    return;
  }
  std::unique_ptr<btCollisionShape> old = std::move(r.shape);
  std::unique_ptr<btTriangleMesh> oldTriangles = std::move(r.triangles);
  std::shared_ptr<const Heightfield> oldHf = r.heightfield;
  Mesh oldMesh = r.mesh;
  r.params = p;
  r.built = true;
  r.layer = layer;
  r.friction = c.friction;
  r.bounciness = c.bounciness;
  buildShape(r, c);
  placeCollider(r, std::move(old));
}

btVector3 BulletPhysics::Impl::inertiaOf(BodyRec& b, float mass) const {
  btVector3 inertia(0, 0, 0);
  const auto& kids = b.actor.colliders;
  if (kids.empty()) {
    b.placeholder->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  if (!b.compound) {
    kids[0]->shape->calculateLocalInertia(mass, inertia);
    return inertia;
  }
  // Each child's own inertia turned into the body frame, plus its offset (parallel axes).
  float total = 0;
  for (const ColliderRec* r : kids) total += r->volume;
  btMatrix3x3 sum;
  sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < int(kids.size()); ++i) {
    const ColliderRec* r = kids[size_t(i)];
    float m = total > 0 ? mass * r->volume / total : mass / float(kids.size());
    btVector3 li;
    r->shape->calculateLocalInertia(m, li);
    const btTransform& t = b.compound->getChildTransform(i);
    btMatrix3x3 rot = t.getBasis();
    btMatrix3x3 diag;
    diag.setValue(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
    btMatrix3x3 world = rot * diag * rot.transpose();
    btVector3 o = t.getOrigin();
    float o2 = o.length2();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        sum[row][col] += world[row][col] + m * ((row == col ? o2 : 0) - o[row] * o[col]);
  }
  return btVector3(sum[0][0], sum[1][1], sum[2][2]);
}

void BulletPhysics::Impl::applySettings(BodyRec& b, const Rigidbody& rb, float dt, bool force) {
  BodySettings s;
  s.mass = rb.mass;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  s.dt = dt;
  s.gravity = rb.useGravity;
  s.kinematic = rb.isKinematic;
  s.lockX = rb.freezeRotationX;
  s.lockY = rb.freezeRotationY;
  s.lockZ = rb.freezeRotationZ;
  if (!force && b.appliedOnce && s == b.applied) return;
  btRigidBody* body = b.rigid();
  if (!body) return;
  bool switched = b.appliedOnce && s.kinematic != b.applied.kinematic;
  bool kinematicChanged = !b.appliedOnce || switched;
  bool inWorld = b.actor.inWorld;
  if (kinematicChanged && inWorld) removeActor(b.actor);
  b.applied = s;
  b.appliedOnce = true;
  float mass = s.mass;
  if (!s.kinematic && !(mass > 0 && std::isfinite(mass))) {
    if (!(b.badMass == mass) && !(std::isnan(b.badMass) && std::isnan(mass)))
      log::error(describe(rb) + ": mass must be above 0, got " + std::to_string(mass) + "; using 1");
    b.badMass = mass;
    mass = 1;
  }
  int flags = body->getCollisionFlags();
  if (s.kinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags((flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    body->setMassProps(mass, inertiaOf(b, mass));
    if (kinematicChanged) {
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0);
      // From here the pose moves by velocity: forget the kinematic's last pose.
      body->setInterpolationWorldTransform(body->getWorldTransform());
    }
  }
  body->setDamping(dampingFor(s.drag, dt), dampingFor(s.angularDrag, dt));
  if (s.gravity && !s.kinematic) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(bt(gravity));
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  body->setAngularFactor(btVector3(s.lockX ? 0 : 1, s.lockY ? 0 : 1, s.lockZ ? 0 : 1));
  body->updateInertiaTensor();
  // Continuous collision detection costs only when a body moves more than 0.4 x half its smallest
  // size in one step (a deeper step into a heightfield's triangles can push it out below); then a
  // sphere sweep stops it at the first surface.
  btVector3 lo, hi;
  body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  float r = std::max(std::min({half.x(), half.y(), half.z()}), 1e-3f);
  body->setCcdMotionThreshold(s.kinematic ? 0 : 0.4f * r);
  body->setCcdSweptSphereRadius(r * 0.9f);
  body->setRollingFriction(kRollingFriction);
  body->setSleepingThresholds(kLinearSleep, kAngularSleep);
  if (kinematicChanged) {
    if (inWorld || b.created) addActor(b.actor);
    // Concave colliders ride along differently on kinematic and dynamic bodies: place them again.
    if (switched)
      for (ColliderRec* r2 : b.colliders) {
        auto* c = static_cast<const Collider*>(component(r2->id));
        if (!c || (c->shape() == ColliderShape::Mesh && static_cast<const MeshCollider*>(c)->convex)) continue;
        if (c->shape() == ColliderShape::Mesh || c->shape() == ColliderShape::Terrain) {
          r2->built = false;
          queue(*r2);
        }
      }
  }
}

void BulletPhysics::Impl::rebuildBody(BodyRec& b) {
  Object* bo = object(b.object);
  auto* rb = static_cast<Rigidbody*>(component(b.id));
  if (!bo || !rb) return;
  b.shapeDirty = false;
  bool wasInWorld = b.actor.inWorld;
  removeActor(b.actor);
  // The solid, convex colliders form the body's shape.
  std::vector<ColliderRec*> kids;
  for (ColliderRec* r : b.colliders) {
    r->child = -1;
    if (r->params.role == Role::Child && r->shape) kids.push_back(r);
  }
  for (ColliderRec* r : kids) {
    Object* o = object(r->object);
    r->local = o ? childLocal(*bo, *o, *r) : btTransform::getIdentity();
    r->chain = chainOf(o, bo);
  }
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  if (kids.empty()) {
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b.placeholder.get();
    b.offset = btTransform::getIdentity();
  } else if (kids.size() == 1) {
    shape = kids[0]->shape.get();
    b.offset = kids[0]->local;
    kids[0]->child = 0;
  } else {
    float total = 0;
    btVector3 com(0, 0, 0);
    for (ColliderRec* r : kids) total += r->volume;
    for (ColliderRec* r : kids)
      com += r->local.getOrigin() * (total > 0 ? r->volume / total : 1.0f / float(kids.size()));
    b.offset = btTransform(btQuaternion::getIdentity(), com);
    b.compound = std::make_unique<btCompoundShape>(kids.size() > 8);
    for (size_t i = 0; i < kids.size(); ++i) {
      btTransform t = kids[i]->local;
      t.setOrigin(t.getOrigin() - com);
      b.compound->addChildShape(t, kids[i]->shape.get());
      kids[i]->child = int(i);
    }
    shape = b.compound.get();
  }
  b.actor.kind = Actor::Kind::Body;
  b.actor.body = &b;
  b.actor.colliders = kids;
  b.actor.layers = 0;
  for (ColliderRec* r : kids) b.actor.layers |= 1u << r->layer;
  btTransform t = pose(bo->position(), bo->rotation()) * b.offset;
  if (!b.actor.object) {
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape);
    b.actor.object = std::make_unique<btRigidBody>(ci);
    b.actor.object->setUserPointer(&b.actor);
  } else {
    b.actor.object->setCollisionShape(shape);
  }
  btRigidBody* body = b.rigid();
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  b.lastGood = t;
  if (!kids.empty()) {
    body->setFriction(kids[0]->friction);
    body->setRestitution(kids[0]->bounciness);
  }
  bool first = !b.created;
  b.created = true;
  applySettings(b, *rb, lastDt, true);
  if (first) {
    if (!b.applied.kinematic) {
      body->setLinearVelocity(bt(rb->stagedVelocity_));
      body->setAngularVelocity(bt(rb->stagedAngularVelocity_));
    }
    rb->stagedVelocity_ = Vec3(0);
    rb->stagedAngularVelocity_ = Vec3(0);
  }
  (void)wasInWorld;
  addActor(b.actor);
  b.chain = chainOf(bo);
  oldCompound.reset();
}

void BulletPhysics::Impl::removeCollider(uint64_t key) {
  auto it = colliders.find(key);
  if (it == colliders.end()) return;
  ColliderRec* r = it->second.get();
  detachFromOwner(*r);
  if (r->actor) {
    removeActor(*r->actor);
    r->actor.reset();
  }
  for (auto i = ignored.begin(); i != ignored.end();)
    i = (i->a == key || i->b == key) ? ignored.erase(i) : std::next(i);
  if (r->pending) pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), r), pendingColliders.end());
  colliderList.erase(std::remove(colliderList.begin(), colliderList.end(), r), colliderList.end());
  colliders.erase(it);
}

void BulletPhysics::Impl::removeBody(uint64_t key) {
  auto it = bodies.find(key);
  if (it == bodies.end()) return;
  BodyRec* b = it->second.get();
  removeActor(b->actor);
  for (ColliderRec* r : b->colliders) {
    if (r->actor) {
      removeActor(*r->actor);
      r->actor.reset();
    }
    r->owner = nullptr;
    r->child = -1;
    r->built = false;  // placed again (static, or on another body) at the next sync
    queue(*r);
  }
  b->colliders.clear();
  bodyByObject.erase(keyOf(b->object));
  bodyList.erase(std::remove(bodyList.begin(), bodyList.end(), b), bodyList.end());
  pendingBodies.erase(std::remove(pendingBodies.begin(), pendingBodies.end(), b), pendingBodies.end());
  dirtyBodies.erase(std::remove(dirtyBodies.begin(), dirtyBodies.end(), b), dirtyBodies.end());
  bodies.erase(it);
}

void BulletPhysics::Impl::syncStructure() {
  ensureConfig();
  if (!structurePending()) return;
  auto depthOf = [](const Object* o) {
    int d = 0;
    for (o = o->parent(); o; o = o->parent()) ++d;
    return d;
  };
  auto byDepth = [](const BodyRec* a, const BodyRec* b) { return a->depth != b->depth ? a->depth < b->depth : a->seq < b->seq; };
  if (fullResync) {
    // Something was re-parented: every body's depth and every collider's owner again.
    fullResync = false;
    pendingBodies.clear();
    for (BodyRec* b : std::vector<BodyRec*>(bodyList)) {
      Object* o = object(b->object);
      if (!o || !component(b->id)) removeBody(keyOf(b->id));
      else b->depth = depthOf(o);
    }
    std::stable_sort(bodyList.begin(), bodyList.end(), byDepth);
    for (ColliderRec* r : colliderList) queue(*r);
  }
  // New bodies take over the colliders below them.
  std::vector<BodyRec*> newBodies;
  newBodies.swap(pendingBodies);
  for (BodyRec* b : newBodies) {
    Object* o = object(b->object);
    if (!o || !component(b->id)) {
      removeBody(keyOf(b->id));
      continue;
    }
    b->depth = depthOf(o);
    for (Collider* c : o->getComponentsInChildren<Collider>(true)) {
      auto it = colliders.find(keyOf(c->id()));
      if (it != colliders.end()) queue(*it->second);
    }
  }
  if (!newBodies.empty() && !std::is_sorted(bodyList.begin(), bodyList.end(), byDepth))
    std::stable_sort(bodyList.begin(), bodyList.end(), byDepth);
  // Colliders: find each one's body, build what is new.
  while (!pendingColliders.empty()) {
    std::vector<ColliderRec*> todo;
    todo.swap(pendingColliders);
    for (ColliderRec* r : todo) r->pending = false;
    for (ColliderRec* r : todo) {
      auto* c = static_cast<Collider*>(component(r->id));
      if (!c || !object(r->object)) {
        removeCollider(keyOf(r->id));
        continue;
      }
      BodyRec* owner = findOwner(&c->object());
      if (owner != r->owner) {
        detachFromOwner(*r);
        r->owner = owner;
        r->built = false;
        if (owner) {
          auto pos = std::lower_bound(owner->colliders.begin(), owner->colliders.end(), r,
                                      [](const ColliderRec* x, const ColliderRec* y) { return x->seq < y->seq; });
          owner->colliders.insert(pos, r);
          markDirty(*owner);
        }
      }
      if (!r->built) updateCollider(*r, *c);
    }
  }
  while (!dirtyBodies.empty()) {
    std::vector<BodyRec*> todo;
    todo.swap(dirtyBodies);
    for (BodyRec* b : todo)
      if (b->shapeDirty) rebuildBody(*b);
  }
}

void BulletPhysics::Impl::fullSync(float dt) {
  syncStructure();
  bodyWalk.assign(bodyList.begin(), bodyList.end());
  for (BodyRec* b : bodyWalk) {
    auto* rb = static_cast<Rigidbody*>(component(b->id));
    if (!rb) {
      removeBody(keyOf(b->id));
      continue;
    }
    if (b->created) applySettings(*b, *rb, dt, false);
  }
  colliderWalk.assign(colliderList.begin(), colliderList.end());
  for (ColliderRec* r : colliderWalk) {
    auto* c = static_cast<Collider*>(component(r->id));
    if (!c) {
      removeCollider(keyOf(r->id));
      continue;
    }
    updateCollider(*r, *c);
  }
  syncStructure();
}

//------------------------------------------------------------------------------------------------
// [Push and pull]
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::push() {
  for (BodyRec* b : bodyList) {
    Object* o = object(b->object);
    if (!o || !b->actor.object) continue;
    Chain ch = chainOf(o);
    if (ch.path != b->chain.path) fullResync = true;  // re-parented: owners are found again
    if (b->moveP || b->moveR) {
      Vec3 p = b->moveP ? b->movePos : o->position();
      Quat q = b->moveR ? b->moveRot : o->rotation();
      setBodyPose(*b, pose(p, q));
      if (!b->applied.kinematic) {
        o->setPosition(p);
        o->setRotation(q);
        b->moveP = b->moveR = false;
        ch = chainOf(o);
      }
    } else if (ch.pose != b->chain.pose) {
      setBodyPose(*b, pose(o->position(), o->rotation()));
    }
    b->chain = ch;
    // Children that moved relative to the body.
    bool moved = false;
    for (ColliderRec* r : b->actor.colliders) {
      if (r->object == b->object) continue;
      Object* co = object(r->object);
      if (!co) continue;
      Chain rc = chainOf(co, o);
      if (rc.path != r->chain.path) fullResync = true;  // moved out from under its body
      if (rc.pose == r->chain.pose) continue;
      r->chain = rc;
      r->local = childLocal(*o, *co, *r);
      moved = true;
      if (b->compound) {
        btTransform t = r->local;
        t.setOrigin(t.getOrigin() - b->offset.getOrigin());
        b->compound->updateChildTransform(r->child, t, true);
      } else {
        b->offset = r->local;
      }
    }
    if (moved) setBodyPose(*b, pose(o->position(), o->rotation()));
  }
  for (ColliderRec* r : colliderList) {
    if (!r->actor) continue;
    Object* o = object(r->object);
    if (!o) continue;
    Chain ch = chainOf(o);
    if (ch.path != r->chain.path) fullResync = true;
    if (ch.pose == r->chain.pose) continue;
    r->chain = ch;
    btTransform t = colliderWorld(*o, *r);
    btCollisionObject* obj = r->actor->object.get();
    obj->setWorldTransform(t);
    if (r->actor->kind != Actor::Kind::Follower) obj->setInterpolationWorldTransform(t);
    if (r->actor->inWorld) world.updateSingleAabb(obj);
  }
}

void BulletPhysics::Impl::pull() {
  for (BodyRec* b : bodyList) {
    if (!b->actor.inWorld) continue;
    Object* o = object(b->object);
    if (!o) continue;
    btRigidBody* body = b->rigid();
    if (b->applied.kinematic) {
      if (b->moveP || b->moveR) {
        if (b->moveP) o->setPosition(b->movePos);
        if (b->moveR) o->setRotation(b->moveRot);
        b->moveP = b->moveR = false;
        b->chain = chainOf(o);
      }
      continue;
    }
    if (!b->wasActive) continue;
    const btTransform& t = body->getWorldTransform();
    if (!finite(t.getOrigin()) || !finite(body->getLinearVelocity()) || !finite(body->getAngularVelocity()) ||
        !std::isfinite(t.getRotation().w())) {
      // Something non-finite got in: back to the last sane pose, at rest.
      if (!b->nanLogged) {
        log::error("Rigidbody on '" + o->path() + "': the body's state became non-finite; reset to its last sane pose");
        b->nanLogged = true;
      }
      body->setWorldTransform(b->lastGood);
      body->setInterpolationWorldTransform(b->lastGood);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      body->clearForces();
      body->forceActivationState(ACTIVE_TAG);  // Bullet stops simulating a body with a wild AABB
      world.updateSingleAabb(body);
      btTransform ot = b->lastGood * b->offset.inverse();
      o->setPosition(toSf(ot.getOrigin()));
      o->setRotation(toSf(ot.getRotation()));
      b->chain = chainOf(o);
      continue;
    }
    b->lastGood = t;
    btTransform ot = t * b->offset.inverse();
    o->setPosition(toSf(ot.getOrigin()));
    o->setRotation(toSf(ot.getRotation()));
    b->chain = chainOf(o);
  }
}

//------------------------------------------------------------------------------------------------
// [Events]
//------------------------------------------------------------------------------------------------
void BulletPhysics::Impl::buildEvents() {
  entries.clear();
  order.clear();
  curKeys.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (np == 0) continue;
    Actor* A = actorOf(m->getBody0());
    Actor* B = actorOf(m->getBody1());
    if (!A || !B || A->colliders.empty() || B->colliders.empty()) continue;
    bool trigger = A->kind == Actor::Kind::Trigger || B->kind == Actor::Kind::Trigger;
    auto touching = [&](const btManifoldPoint& p) {
      float d = p.getDistance();
      return trigger ? d < 0 : d <= kContactOffset;
    };
    auto add = [&](ColliderRec* ca, ColliderRec* cb, uint8_t mask) {
      if (!collidersAllowed(*ca, *cb)) return;
      Entry e;
      e.swap = uint32_t(cb->seq) < uint32_t(ca->seq);  // side 0 is the collider registered first
      e.side[0] = e.swap ? cb : ca;
      e.side[1] = e.swap ? ca : cb;
      e.actor[0] = e.swap ? B : A;
      e.actor[1] = e.swap ? A : B;
      e.manifold = m;
      e.points = mask;
      e.trigger = trigger;
      e.awake = awakeOf(*A) || awakeOf(*B);
      order.push_back({pairs::key(uint32_t(ca->seq), uint32_t(cb->seq)), uint32_t(entries.size())});
      entries.push_back(e);
    };
    if (A->colliders.size() == 1 && B->colliders.size() == 1) {
      uint8_t mask = 0;
      // Resting sides send no stay events: whether they touch is all that matters.
      bool resting = !awakeOf(*A) && !awakeOf(*B);
      for (int k = 0; k < np && k < 8; ++k)
        if (touching(m->getContactPoint(k))) {
          mask |= uint8_t(1u << k);
          if (resting) break;
        }
      if (mask) add(A->colliders[0], B->colliders[0], mask);
      continue;
    }
    // A compound: the manifold's points may belong to several collider pairs.
    ColliderRec* pa[8];
    ColliderRec* pb[8];
    uint8_t masks[8];
    int groups = 0;
    for (int k = 0; k < np && k < 8; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (!touching(p)) continue;
      ColliderRec* ca = A->collider(p.m_index0);
      ColliderRec* cb = B->collider(p.m_index1);
      int g = 0;
      while (g < groups && !(pa[g] == ca && pb[g] == cb)) ++g;
      if (g == groups) {
        pa[g] = ca;
        pb[g] = cb;
        masks[g] = 0;
        ++groups;
      }
      masks[g] |= uint8_t(1u << k);
    }
    for (int g = 0; g < groups; ++g) add(pa[g], pb[g], masks[g]);
  }
  std::sort(order.begin(), order.end());
  // The same pair from two manifolds (a compound's children against a mesh): keep the first.
  order.erase(std::unique(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), order.end());
  curKeys.reserve(order.size());
  for (const auto& o : order) curKeys.push_back(o.first);
}

void BulletPhysics::Impl::dispatchEvents() {
  pairs::diff(lastKeys, curKeys, diffs);
  // Everything the events carry is copied out first: handlers may change the world (and free
  // Bullet's manifolds) while the events are dispatched.
  auto bodyObjectOf = [](const ColliderRec& r) { return r.owner ? r.owner->object : r.object; };
  auto velocityAt = [](const Actor& a, const btVector3& p) {
    const BodyRec* b = a.body;
    if (!b || !b->actor.object) return Vec3(0);
    const btRigidBody* body = b->rigid();
    // Dynamic bodies: the velocity before the solver (the impact's); kinematic ones: their move's.
    btVector3 v = b->applied.kinematic ? body->getLinearVelocity() : b->preVelocity;
    btVector3 w = b->applied.kinematic ? body->getAngularVelocity() : b->preAngular;
    return toSf(v + w.cross(p - body->getCenterOfMassPosition()));
  };
  events.clear();
  points.clear();
  for (const pairs::Diff& d : diffs) {
    Touch t;
    if (d.change == pairs::Change::End) {
      // Only pairs whose colliders both still take part end with an event.
      const LastPair& k = lastPairs[size_t(d.previous)];
      auto ia = colliders.find(keyOf(k.a)), ib = colliders.find(keyOf(k.b));
      if (ia == colliders.end() || ib == colliders.end()) continue;
      ColliderRec* side[2] = {ia->second.get(), ib->second.get()};
      t.trigger = k.trigger;
      for (int s = 0; s < 2; ++s) {
        t.collider[s] = side[s]->id;
        t.object[s] = side[s]->object;
        t.bodyObject[s] = bodyObjectOf(*side[s]);
        t.velocity[s] = Vec3(0);
      }
    } else {
      const Entry& e = entries[order[size_t(d.current)].second];
      if (d.change == pairs::Change::Stay && !e.awake) continue;  // nothing moved
      t.trigger = e.trigger;
      for (int s = 0; s < 2; ++s) {
        t.collider[s] = e.side[s]->id;
        t.object[s] = e.side[s]->object;
        t.bodyObject[s] = bodyObjectOf(*e.side[s]);
      }
      t.firstPoint = uint32_t(points.size());
      if (!e.trigger) {
        for (int k = 0; k < e.manifold->getNumContacts() && k < 8; ++k) {
          if (!(e.points & (1u << k))) continue;
          const btManifoldPoint& p = e.manifold->getContactPoint(k);
          // Bullet's normal points from body 1 toward body 0.
          btVector3 nrm = e.swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
          points.push_back({toSf((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f), toSf(nrm), p.getDistance()});
        }
        t.pointCount = uint32_t(points.size()) - t.firstPoint;
        btVector3 at = t.pointCount ? bt(points[t.firstPoint].point) : btVector3(0, 0, 0);
        t.velocity[0] = velocityAt(*e.actor[0], at);
        t.velocity[1] = velocityAt(*e.actor[1], at);
      }
    }
    t.phase = d.change == pairs::Change::Begin ? ContactPhase::Begin
              : d.change == pairs::Change::Stay ? ContactPhase::Stay
                                                : ContactPhase::End;
    events.push_back(t);
  }
  lastKeys.swap(curKeys);
  lastPairs.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Entry& e = entries[order[i].second];
    lastPairs[i] = {e.side[0]->id, e.side[1]->id, e.trigger};
  }
  entries.clear();
  order.clear();

  for (const Touch& t : events) {
    for (int s = 0; s < 2; ++s) {
      int o = 1 - s;
      // The side's collider must still be there when its turn comes.
      if (!component(t.collider[s])) continue;
      ObjectId targets[2] = {t.object[s], t.bodyObject[s]};
      int count = t.bodyObject[s] == t.object[s] ? 1 : 2;
      if (t.trigger) {
        TriggerEvent ev;
        ev.collider = Ref<Collider>::fromId(t.collider[s]);
        ev.otherCollider = Ref<Collider>::fromId(t.collider[o]);
        ev.otherObject = Ref<Object>::fromId(t.object[o]);
        ev.otherBodyObject = Ref<Object>::fromId(t.bodyObject[o]);
        for (int k = 0; k < count; ++k) engine.dispatchTrigger(targets[k], t.phase, ev);
      } else {
        Contact& ev = contactEvent;
        ev.collider = Ref<Collider>::fromId(t.collider[s]);
        ev.otherCollider = Ref<Collider>::fromId(t.collider[o]);
        ev.otherObject = Ref<Object>::fromId(t.object[o]);
        ev.otherBodyObject = Ref<Object>::fromId(t.bodyObject[o]);
        ev.relativeVelocity = t.velocity[o] - t.velocity[s];
        float sign = s == 0 ? 1.0f : -1.0f;
        ev.points.clear();
        for (uint32_t k = 0; k < t.pointCount; ++k) {
          const PointRec& p = points[t.firstPoint + k];
          ev.points.push_back({p.point, p.normal * sign, p.separation});
        }
        for (int k = 0; k < count; ++k) engine.dispatchContact(targets[k], t.phase, ev);
      }
    }
  }
}

//------------------------------------------------------------------------------------------------
// [Queries]
//------------------------------------------------------------------------------------------------
namespace {

struct ClosestRay : btCollisionWorld::RayResultCallback {
  btVector3 normal{0, 0, 0};
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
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
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

}  // namespace

bool BulletPhysics::Impl::rayShape(const ColliderRec& r, const Actor& a, const btTransform& t, Vec3 from, Vec3 dir,
                                   float reach, float& dist, Vec3& normal) const {
  const btCollisionShape* s = r.shape.get();
  btVector3 lp = t.invXform(bt(from));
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
        if (btGjkEpaSolver2::SignedDistance(bt(from), 0, static_cast<const btConvexShape*>(s), t, res) < 0) return false;
      }
      ClosestRay cb;
      cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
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
  if (!finite(origin) || !finite(dir) || std::isnan(maxDistance) || maxDistance < 0) return;
  float len = glm::length(dir);
  if (!(len > 1e-12f)) return;
  Vec3 d = dir / len;
  float maxD = std::min(maxDistance, kMaxRayLength);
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
      if (!closestOnly || hits.empty()) hits.push_back(h);
      else if (nearer(h, hits[0])) hits[0] = h;
    }
  }
  if (!closestOnly) std::sort(hits.begin(), hits.end(), nearer);
}

void BulletPhysics::Impl::fillHit(const Hit& h, Vec3 origin, Vec3 dir, RaycastHit& out) const {
  out.distance = h.t;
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

//------------------------------------------------------------------------------------------------
// [BulletPhysics]
//------------------------------------------------------------------------------------------------
BulletPhysics::BulletPhysics(Engine& e) : impl_(std::make_unique<Impl>(e)) {}
BulletPhysics::~BulletPhysics() = default;

void BulletPhysics::stepPhysics(Engine&, float dt) {
  Impl& m = *impl_;
  if (!(dt > 0)) return;
  m.lastDt = dt;
  m.fullSync(dt);
  m.push();
  if (m.structurePending()) m.fullSync(dt);
  for (BodyRec* b : m.bodyList) {
    btRigidBody* body = b->rigid();
    if (!body || !b->actor.inWorld) continue;
    if (b->pendingForces) {
      if (!b->applied.kinematic) {
        body->applyCentralForce(b->force);
        body->applyTorque(b->torque);
        body->applyCentralImpulse(b->impulse);
        body->applyTorqueImpulse(b->angularImpulse);
      }
      b->force = b->torque = b->impulse = b->angularImpulse = btVector3(0, 0, 0);
      b->pendingForces = false;
    }
    b->wasActive = body->isActive();
    b->preVelocity = body->getLinearVelocity();
    b->preAngular = body->getAngularVelocity();
  }
  // maxSubSteps 0: exactly one internal step of dt.
  m.world.stepSimulation(dt, 0, dt);
  ++m.steps;
  m.pull();
  m.buildEvents();
  m.dispatchEvents();
}

BulletPhysics::Stats BulletPhysics::stats() const {
  Stats s;
  for (const BodyRec* b : impl_->bodyList) {
    if (!b->actor.inWorld) continue;
    ++s.bodies;
    if (!b->applied.kinematic) {
      ++s.dynamicBodies;
      if (b->rigid()->getActivationState() == ISLAND_SLEEPING) ++s.sleepingBodies;
    }
  }
  s.colliders = int(impl_->colliderList.size());
  s.touchingPairs = int(impl_->lastKeys.size());
  s.steps = impl_->steps;
  return s;
}

void BulletPhysics::dump(nlohmann::json& out) const {
  Stats s = stats();
  out["bodies"] = s.bodies;
  out["dynamicBodies"] = s.dynamicBodies;
  out["sleepingBodies"] = s.sleepingBodies;
  out["colliders"] = s.colliders;
  out["touchingPairs"] = s.touchingPairs;
  out["steps"] = s.steps;
  Vec3 g = impl_->gravity;
  out["gravity"] = {g.x, g.y, g.z};
}

void BulletPhysics::colliderEnabled(Collider& c) {
  Impl& m = *impl_;
  uint64_t k = keyOf(c.id());
  if (m.colliders.count(k)) return;
  auto r = std::make_unique<ColliderRec>();
  r->id = c.id();
  r->object = c.object().id();
  r->seq = m.nextSeq++;
  m.colliderList.push_back(r.get());
  m.queue(*r);
  m.colliders[k] = std::move(r);
}

void BulletPhysics::colliderDisabled(Collider& c) { impl_->removeCollider(keyOf(c.id())); }

void BulletPhysics::bodyEnabled(Rigidbody& b) {
  Impl& m = *impl_;
  uint64_t k = keyOf(b.id());
  if (m.bodies.count(k)) return;
  uint64_t ok = keyOf(b.object().id());
  if (m.bodyByObject.count(ok)) {
    log::error(describe(b) + ": the object already has a Rigidbody; this one is ignored");
    return;
  }
  auto r = std::make_unique<BodyRec>();
  r->id = b.id();
  r->object = b.object().id();
  r->seq = m.nextSeq++;
  m.bodyByObject[ok] = r.get();
  m.bodyList.push_back(r.get());
  m.pendingBodies.push_back(r.get());
  m.dirtyBodies.push_back(r.get());
  m.bodies[k] = std::move(r);
}

void BulletPhysics::bodyDisabled(Rigidbody& b) {
  auto* rb = &b;
  Impl& m = *impl_;
  auto it = m.bodies.find(keyOf(b.id()));
  if (it != m.bodies.end() && it->second->created && !it->second->applied.kinematic) {
    // Keep the velocity, so a body enabled again moves on.
    rb->stagedVelocity_ = toSf(it->second->rigid()->getLinearVelocity());
    rb->stagedAngularVelocity_ = toSf(it->second->rigid()->getAngularVelocity());
  }
  m.removeBody(keyOf(b.id()));
}

Vec3 BulletPhysics::velocity(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r) return b.stagedVelocity_;
  return toSf(r->rigid()->getLinearVelocity());
}

void BulletPhysics::setVelocity(Rigidbody& b, Vec3 v) {
  if (!finite(v)) {
    log::error(describe(b) + ": ignored a non-finite velocity");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) {
    b.stagedVelocity_ = v;
    return;
  }
  if (r->applied.kinematic) return;
  r->rigid()->setLinearVelocity(bt(v));
  if (v != Vec3(0)) r->rigid()->activate(true);
}

Vec3 BulletPhysics::angularVelocity(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r) return b.stagedAngularVelocity_;
  return toSf(r->rigid()->getAngularVelocity());
}

void BulletPhysics::setAngularVelocity(Rigidbody& b, Vec3 w) {
  if (!finite(w)) {
    log::error(describe(b) + ": ignored a non-finite angular velocity");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) {
    b.stagedAngularVelocity_ = w;
    return;
  }
  if (r->applied.kinematic) return;
  r->rigid()->setAngularVelocity(bt(w));
  if (w != Vec3(0)) r->rigid()->activate(true);
}

Vec3 BulletPhysics::worldCenterOfMass(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r) return b.object().position();
  return toSf(r->rigid()->getCenterOfMassPosition());
}

void BulletPhysics::addForce(Rigidbody& b, Vec3 f, ForceMode mode, bool torque) {
  if (!finite(f)) {
    log::error(describe(b) + ": ignored a non-finite " + (torque ? "torque" : "force"));
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  btRigidBody* body = r->rigid();
  btVector3 v = bt(f);
  float mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
  if (torque && (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)) {
    // Angular acceleration into torque: the inertia tensor in world space.
    btVector3 inv = body->getInvInertiaDiagLocal();
    btVector3 li(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
    const btMatrix3x3& rot = body->getWorldTransform().getBasis();
    v = rot * (li * (rot.transpose() * v));
  } else if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    v *= mass;
  }
  bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  btVector3& acc = torque ? (instant ? r->angularImpulse : r->torque) : (instant ? r->impulse : r->force);
  acc += v;
  r->pendingForces = true;
  if (!v.isZero()) body->activate(true);
}

void BulletPhysics::addForceAtPosition(Rigidbody& b, Vec3 f, Vec3 point, ForceMode mode) {
  if (!finite(f) || !finite(point)) {
    log::error(describe(b) + ": ignored a non-finite force or point");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  btRigidBody* body = r->rigid();
  btVector3 v = bt(f);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)
    v *= body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
  btVector3 arm = bt(point) - body->getCenterOfMassPosition();
  bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  (instant ? r->impulse : r->force) += v;
  (instant ? r->angularImpulse : r->torque) += arm.cross(v);
  r->pendingForces = true;
  if (!v.isZero()) body->activate(true);
}

void BulletPhysics::sleep(Rigidbody& b) {
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  btRigidBody* body = r->rigid();
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setActivationState(ISLAND_SLEEPING);
}

void BulletPhysics::wakeUp(Rigidbody& b) {
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return;
  r->rigid()->activate(true);
}

bool BulletPhysics::isSleeping(const Rigidbody& b) const {
  BodyRec* r = impl_->live(b);
  if (!r || r->applied.kinematic) return false;
  return r->rigid()->getActivationState() == ISLAND_SLEEPING;
}

void BulletPhysics::movePosition(Rigidbody& b, Vec3 p) {
  if (!finite(p)) {
    log::error(describe(b) + ": ignored a non-finite position");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) return;
  r->moveP = true;
  r->movePos = p;
}

void BulletPhysics::moveRotation(Rigidbody& b, Quat q) {
  if (!finite(q) || glm::length(q) < 1e-6f) {
    log::error(describe(b) + ": ignored a non-finite rotation");
    return;
  }
  BodyRec* r = impl_->live(b);
  if (!r) return;
  r->moveR = true;
  r->moveRot = glm::normalize(q);
}

bool BulletPhysics::raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask, QueryTriggers triggers, RaycastHit* hit) {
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
  std::sort(hits.begin(), hits.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->seq < b->seq; });
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  for (ColliderRec* r : hits)
    if (Component* comp = m.component(r->id)) out.push_back(static_cast<Collider*>(comp));
}

void BulletPhysics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  Impl& m = *impl_;
  if (&a == &b) return;
  IdPair k = ordered(keyOf(a.id()), keyOf(b.id()));
  auto ra = m.colliders.find(keyOf(a.id())), rb = m.colliders.find(keyOf(b.id()));
  Actor* aa = ra != m.colliders.end() ? m.actorOfCollider(*ra->second) : nullptr;
  Actor* ab = rb != m.colliders.end() ? m.actorOfCollider(*rb->second) : nullptr;
  if (ignore) {
    if (!m.ignored.insert(k).second) return;
    if (aa && ab && aa->inWorld && ab->inWorld && !m.pairAllowed(*aa, *ab))
      m.world.getPairCache()->removeOverlappingPair(aa->object->getBroadphaseHandle(), ab->object->getBroadphaseHandle(),
                                                    &m.dispatcher);
  } else {
    if (!m.ignored.erase(k)) return;
    if (aa) m.refresh(*aa);
  }
}

bool BulletPhysics::isIgnoringCollision(const Collider& a, const Collider& b) const {
  return impl_->ignored.count(ordered(keyOf(a.id()), keyOf(b.id()))) > 0;
}

void BulletPhysics::ignoreLayerCollision(int a, int b, bool ignore) {
  Impl& m = *impl_;
  m.ensureConfig();
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::error("physics: ignoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  bool was = !(m.matrix[a] & (1u << b));
  if (was == ignore) return;
  if (ignore) {
    m.matrix[a] &= ~(1u << b);
    m.matrix[b] &= ~(1u << a);
    m.refilterPairs();
  } else {
    m.matrix[a] |= 1u << b;
    m.matrix[b] |= 1u << a;
    // Pairs the filter turned away are not in the broadphase: let the actors on these layers look again.
    uint32_t bits = (1u << a) | (1u << b);
    for (ColliderRec* r : m.colliderList)
      if (r->actor && (r->actor->layers & bits)) m.refresh(*r->actor);
    for (BodyRec* bd : m.bodyList)
      if (bd->actor.layers & bits) m.refresh(bd->actor);
  }
}

bool BulletPhysics::isIgnoringLayerCollision(int a, int b) const {
  impl_->ensureConfig();
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(impl_->matrix[a] & (1u << b));
}

Vec3 BulletPhysics::gravity() const {
  impl_->ensureConfig();
  return impl_->gravity;
}

void BulletPhysics::setGravity(Vec3 g) {
  Impl& m = *impl_;
  m.ensureConfig();
  if (!finite(g)) {
    log::error("physics: ignored a non-finite gravity");
    return;
  }
  m.gravity = g;
  m.world.setGravity(bt(g));
  for (BodyRec* b : m.bodyList)
    if (b->created && b->applied.gravity && !b->applied.kinematic) b->rigid()->setGravity(bt(g));
}

void BulletPhysics::syncTransforms() {
  impl_->syncStructure();
  impl_->push();
}

}  // namespace sf
