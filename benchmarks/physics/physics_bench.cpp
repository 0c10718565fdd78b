// Physics costs, each world run through the engine and, beside it in the same run, the same world
// stepped through raw Bullet with the same settings:
//   Mission  a heightfield, 60 kinematic bodies moved every step, one heavy dynamic body, about 100
//            fast small projectiles created and removed continuously, 100 ray casts per step.
//   Drop     1,000 dynamic bodies dropped on the heightfield, 1,000 ray casts per step; the landing
//            phase (the first 3 s) and the resting phase (after 12 s).
// RawDropBulletDefaults is the drop with Bullet's default materials (no CCD, rolling friction or
// angular damping), for comparison with the defaults the engine picks.
// After the runs a table gives ms per step and the engine / raw ratios.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/bullet/bullet_physics.h"
#include "engine/engine.h"
#include "platform/heightfield.h"
#include "platform/physics.h"

using namespace sf;

namespace {

// Builds the same two scenes twice, once with direct Bullet calls and once with components on
// engine objects, and times single steps of both. Terrain, kinematic poses and drop positions come
// from shared functions, and both sides draw from equally seeded random sources in the same order,
// so a change to one side's draws has to be made on the other. A run builds its own world, takes
// any unmeasured warm-up steps, times the rest with a StepTimer and stores a Figures entry in
// g_figures. printTable reads that map after the runs and looks entries up by the exact names the
// runs stored.
constexpr float kDt = 0.02f;
constexpr int kKinematics = 60;
constexpr int kShotsPerStep = 7;
constexpr int kShotLifeSteps = 20;
constexpr float kShotSpeed = 150;
constexpr int kDropBodies = 1000;

//------------------------------------------------------------------------------------------------
// Shared scene description
//------------------------------------------------------------------------------------------------
std::shared_ptr<Heightfield> makeTerrain() {
  // 129 samples a side make 128 cells of 4 units, so the field is 512 units wide. Columns vary
  // fastest in the height array. The two waves add up to heights within -11..11.
  auto hf = std::make_shared<Heightfield>();
  hf->columns = hf->rows = 129;
  hf->cellSize = 4;
  for (int j = 0; j < hf->rows; ++j)
    for (int i = 0; i < hf->columns; ++i)
      hf->heights.push_back(8 * std::sin(float(i) * 0.07f) * std::cos(float(j) * 0.05f) +
                            3 * std::sin(float(i) * 0.23f + float(j) * 0.17f));
  return hf;
}
const Vec3 kTerrainOrigin(-256, 0, -256);  // the field spans -256..256 in x and z

// Takes world coordinates and shifts them into the field's own, which start at its corner. The
// origin's y is 0, so the sample is already a world height.
float terrainHeight(const Heightfield& hf, float x, float z) { return hf.sample(x - kTerrainOrigin.x, z - kTerrainOrigin.z); }

// A small deterministic random source, shared by both sides so they see the same world.
struct Lcg {
  // Both sides keep this default seed. Unsigned wrap-around supplies the modulus of 2^32.
  uint32_t s = 12345;
  float next() {
    s = s * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and below
    // 1.
    return float(s >> 8) / float(1 << 24);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

// Kinematic i's pose at step n: circles of different radii at 20-40 units above the ground.
void kinematicPose(const Heightfield& hf, int i, int n, Vec3& p, Quat& q) {
  // Radii run from 30 to 165 and angular speeds from 0.2 to 0.38 rad/s. The pose depends on i and
  // n alone, so no error builds up and both worlds follow the same path.
  float r = 30 + float(i % 10) * 15, w = 0.2f + float(i % 7) * 0.03f, ph = float(i) * 0.7f;
  float a = ph + w * float(n) * kDt;
  // i / 10 is an integer division: each group of ten shares a circle centre, at x from -50 to 50.
  // The farthest reach is 50 + 165 = 215, still inside the field's 256.
  float x = r * std::cos(a) + float(i / 10) * 20 - 50, z = r * std::sin(a);
  p = Vec3(x, terrainHeight(hf, x, z) + 20 + float(i % 5) * 5, z);
  // The tangent of the circle, tipped slightly down, so a body faces the way it travels and its
  // forward probe looks along its path.
  q = lookRotation(Vec3(-std::sin(a), -0.05f, std::cos(a)));
}

// The drop: bodies on a 25 x 40 grid, 10-30 units above the ground; even ones boxes, odd ones balls.
Vec3 dropPosition(const Heightfield& hf, int i) {
  // x runs from -75 to 69 and z from -120 to 114. Neighbours are 6 units apart, so the one-unit
  // bodies start clear of each other.
  float x = float(i % 25) * 6 - 75, z = float(i / 25) * 6 - 120;
  return Vec3(x, terrainHeight(hf, x, z) + 10 + float(i % 7) * 3, z);
}

// What one run leaves for the table. A negative fraction or count means the run did not measure
// it, and the table leaves that cell blank.
struct Figures {
  double msPerStep = 0;
  double asleep = -1;      // fraction of dynamic bodies asleep at the end
  double fellThrough = -1;  // fraction below the terrain at the end
  double alive = -1;        // projectiles alive at the end
};
// Keyed by run name. A repeated run replaces its earlier entry, and the table comes out in
// alphabetical order of the names.
std::map<std::string, Figures> g_figures;

// Adds up the wall time between paired start and stop calls, so that world building and warm-up
// stay out of the average.
struct StepTimer {
  double total = 0;
  int steps = 0;
  std::chrono::steady_clock::time_point t0;
  void start() { t0 = std::chrono::steady_clock::now(); }
  void stop() {
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++steps;
  }
  double ms() const { return steps ? total / steps : 0; }
};

//------------------------------------------------------------------------------------------------
// Raw Bullet
//------------------------------------------------------------------------------------------------
struct RawWorld {
  // Member order matters: the world keeps pointers to the four objects above it, and the terrain
  // shape reads the heights in hf without copying them, so each must be declared before its user
  // and thus outlive it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::shared_ptr<Heightfield> hf = makeTerrain();
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  btCollisionObject terrain;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  // Chooses between the settings meant to match the engine's and Bullet's own defaults. It affects
  // AABB updates, the terrain's ray accelerator, and the CCD, rolling friction, angular damping
  // and sleep thresholds of dynamic bodies.
  bool tuned;

  explicit RawWorld(bool tunedSettings) : tuned(tunedSettings) {
    world.setGravity(btVector3(0, -9.81f, 0));
    float lo = 1e9f, hi = -1e9f;
    // Bullet needs the height range up front: it sizes the shape's bounds and also decides where
    // the shape's vertical centre lies.
    for (float h : hf->heights) lo = std::min(lo, h), hi = std::max(hi, h);
    terrainShape = std::make_unique<btHeightfieldTerrainShape>(hf->columns, hf->rows, hf->heights.data(), lo, hi, 1, false);
    terrainShape->setLocalScaling(btVector3(hf->cellSize, 1, hf->cellSize));
    if (tuned) {
      // Bullet then refreshes the bounding boxes of active objects only, so resting bodies cost
      // less.
      world.setForceUpdateAllAabbs(false);
      // Precomputes height ranges for blocks of cells, which lets ray casts skip blocks they pass
      // over.
      terrainShape->buildAccelerator();
    }
    terrain.setCollisionShape(terrainShape.get());
    terrain.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // A static object starts out marked active and would have its large box recomputed every step
    // despite the setting above. Marking it asleep avoids that.
    if (tuned) terrain.setActivationState(ISLAND_SLEEPING);
    // Bullet centres a heightfield on the middle of its height range, so the object is raised by
    // that middle to put the samples back at their true heights. In x and z the centring already
    // gives -256..256. The transform has to be set before the object is added, as adding computes
    // its bounding box.
    terrain.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, (lo + hi) / 2, 0)));
    terrain.setFriction(0.6f);
    world.addCollisionObject(&terrain);
  }
  // Takes everything out of the world first. The bodies are declared after the world and so are
  // destroyed before it, and the world's destructor would otherwise visit freed objects. Slots
  // emptied by remove are null and are skipped.
  ~RawWorld() {
    for (auto& b : bodies)
      if (b) world.removeRigidBody(b.get());
    world.removeCollisionObject(&terrain);
  }
  // Creates a body, adds it to the world and keeps ownership; the returned pointer is valid until
  // remove or the end of the world. The shape is not owned here and must outlive the body.
  // Kinematic bodies ignore the mass argument and get 0, as Bullet expects.
  btRigidBody* add(btCollisionShape* shape, float mass, const btTransform& t, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(kinematic ? 0 : mass, nullptr, shape, inertia);
    auto body = std::make_unique<btRigidBody>(ci);
    body->setWorldTransform(t);
    // There is no motion state to supply a start pose, so both the current and the interpolation
    // transform are set by hand.
    body->setInterpolationWorldTransform(t);
    body->setFriction(0.6f);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Keeps the body active even when it appears still. Asleep, its bounding box would no longer
      // follow its moves, since only active objects are refreshed.
      body->setActivationState(DISABLE_DEACTIVATION);
    } else if (tuned) {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      // Half the smallest extent. For a projectile of radius 0.1 this gives r = 0.1, so continuous
      // collision starts above 0.04 units of motion a step; at 150 units/s it moves 3 units a step
      // and would otherwise jump through thin things.
      float r = std::min({hi.x() - lo.x(), hi.y() - lo.y(), hi.z() - lo.z()}) * 0.5f;
      body->setCcdMotionThreshold(0.4f * r);
      body->setCcdSweptSphereRadius(r * 0.9f);
      body->setRollingFriction(0.2f);
      // Bullet multiplies velocity by (1 - damping)^dt. This damping, about 0.049, makes that
      // factor exactly 1 - 0.05 * kDt = 0.999 a step, the linear form of a 0.05 angular drag.
      body->setDamping(0, 1 - std::pow(1 - 0.05f * kDt, 1 / kDt));
      body->setSleepingThresholds(0.2f, 0.25f);
    }
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }
  // Frees the body, so the caller's pointer is dead afterwards. The slot stays in the vector as
  // null, and the destructor allows for it.
  void remove(btRigidBody* b) {
    world.removeRigidBody(b);
    for (auto& p : bodies)
      if (p.get() == b) p.reset();
  }
  bool ray(const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world.rayTest(from, to, cb);
    return cb.hasHit();
  }
  // Bodies hold only raw pointers to their shapes, so the world owns the shapes; one shape can
  // serve many bodies.
  btCollisionShape* shape(std::unique_ptr<btCollisionShape> s) {
    shapes.push_back(std::move(s));
    return shapes.back().get();
  }
};

void rawMission(benchmark::State& st) {
  RawWorld w(true);
  // Bullet takes half extents: this is the 3 x 2 x 5 box of engineMission, and the next one its 3
  // x 2 x 8 box.
  btCollisionShape* kinShape = w.shape(std::make_unique<btBoxShape>(btVector3(1.5f, 1, 2.5f)));
  btCollisionShape* heavyShape = w.shape(std::make_unique<btBoxShape>(btVector3(1.5f, 1, 4)));
  btCollisionShape* shotShape = w.shape(std::make_unique<btSphereShape>(0.1f));
  std::vector<btRigidBody*> kin;
  for (int i = 0; i < kKinematics; ++i) {
    Vec3 p;
    Quat q;
    kinematicPose(*w.hf, i, 0, p, q);
    kin.push_back(w.add(kinShape, 1, btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)), true));
  }
  btRigidBody* heavy = w.add(heavyShape, 2000, btTransform(btQuaternion::getIdentity(), btVector3(0, 40, 0)), false);
  // Replaces the damping that add has set. Half the velocity is lost each second; engineMission
  // converts this same figure into drag.
  heavy->setDamping(0.5f, 0.5f);
  struct Shot {
    btRigidBody* body;
    int born;
  };
  std::vector<Shot> shots;
  Lcg rng;
  StepTimer timer;
  int n = 0;
  auto step = [&] {
    ++n;
    // Kinematic moves, heavy body forces, projectile spawns and timeouts.
    for (int i = 0; i < kKinematics; ++i) {
      Vec3 p;
      Quat q;
      kinematicPose(*w.hf, i, n, p, q);
      kin[size_t(i)]->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
    }
    // The vertical part cancels the body's weight, and the horizontal part turns by 0.01 rad a
    // step. Bullet clears forces after each step, so this must be applied anew every time.
    heavy->applyCentralForce(btVector3(std::sin(float(n) * 0.01f) * 20000, 2000 * 9.81f, std::cos(float(n) * 0.01f) * 20000));
    for (int k = 0; k < kShotsPerStep; ++k) {
      // Draws the shooter first and the sideways spread second, as Range::onStep does, so both
      // sides pick the same shooters.
      int i = int(rng.next() * kKinematics) % kKinematics;
      const btTransform& t = kin[size_t(i)]->getWorldTransform();
      btVector3 dir = (t.getBasis() * btVector3(rng.range(-0.2f, 0.2f), -0.5f, 1)).normalized();
      // The shooter's box reaches at most about 3.1 units from its centre (the half diagonal of 3
      // x 2 x 5), so starting 4 units out keeps a projectile from touching its own shooter.
      btRigidBody* b = w.add(shotShape, 0.1f, btTransform(btQuaternion::getIdentity(), t.getOrigin() + dir * 4), false);
      b->setLinearVelocity(dir * kShotSpeed);
      shots.push_back({b, n});
    }
    // 100 probes: every kinematic looks ahead, 40 of them also down.
    for (int i = 0; i < kKinematics; ++i) {
      const btTransform& t = kin[size_t(i)]->getWorldTransform();
      btVector3 o = t.getOrigin();
      w.ray(o, o + t.getBasis() * btVector3(0, 0, 50));
      if (i < 40) w.ray(o, o + btVector3(0, -25, 0));
    }
    // With 0 as the maximum of substeps Bullet advances by exactly the time given, in one step,
    // with no leftover carried over.
    w.world.stepSimulation(kDt, 0, kDt);
    // What the events need: the touching pairs; a projectile that touches anything goes.
    std::vector<const btCollisionObject*> touched;
    // A manifold exists as soon as two bounding boxes overlap, and its points may still be apart,
    // so only a point within 0.01 counts as touching. One such point is enough for a pair.
    for (int m = 0; m < w.dispatcher.getNumManifolds(); ++m) {
      btPersistentManifold* pm = w.dispatcher.getManifoldByIndexInternal(m);
      for (int c = 0; c < pm->getNumContacts(); ++c)
        if (pm->getContactPoint(c).getDistance() <= 0.01f) {
          touched.push_back(pm->getBody0());
          touched.push_back(pm->getBody1());
          break;
        }
    }
    // Sorted so that each projectile is found by binary search. Removal waits until the manifold
    // walk is over, because taking a body out of the world releases its manifolds.
    std::sort(touched.begin(), touched.end());
    std::vector<Shot> keep;
    for (const Shot& s : shots) {
      bool hit = std::binary_search(touched.begin(), touched.end(), s.body);
      if (hit || n - s.born >= kShotLifeSteps) w.remove(s.body);
      else keep.push_back(s);
    }
    shots = std::move(keep);
  };
  // 100 steps are five projectile lifetimes, so spawns and removals have balanced out. At most 20
  // generations of 7, or 140 projectiles, are left after a step.
  for (int i = 0; i < 100; ++i) step();  // warm up into the steady state
  for (auto _ : st) {
    timer.start();
    step();
    timer.stop();
  }
  st.counters["ms/step"] = timer.ms();
  st.counters["projectiles"] = double(shots.size());
  g_figures["Mission raw"] = {timer.ms(), -1, -1, double(shots.size())};
}

void rawDrop(benchmark::State& st, bool tuned, int warm, const char* name) {
  RawWorld w(tuned);
  btCollisionShape* box = w.shape(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
  btCollisionShape* ball = w.shape(std::make_unique<btSphereShape>(0.5f));
  std::vector<btRigidBody*> bodies;
  for (int i = 0; i < kDropBodies; ++i) {
    Vec3 p = dropPosition(*w.hf, i);
    // Bullet's quaternion takes x, y, z, w. The tilt varies over five values so that the boxes do
    // not all land flat.
    bodies.push_back(w.add(i % 2 ? ball : box, 1, btTransform(btQuaternion(0.1f * float(i % 5), 0.2f, 0, 1).normalized(), btVector3(p.x, p.y, p.z)), false));
  }
  Lcg rng;
  auto step = [&] {
    for (int r = 0; r < 1000; ++r) {
      // The area is slightly larger than the drop grid, so most rays come down among the bodies.
      float x = rng.range(-80, 80), z = rng.range(-125, 125);
      w.ray(btVector3(x, 60, z), btVector3(x, -60, z));
    }
    w.world.stepSimulation(kDt, 0, kDt);
    int touching = 0;
    for (int m = 0; m < w.dispatcher.getNumManifolds(); ++m) touching += w.dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
    // Keeps the compiler from dropping the contact count, which stands for the work of reading the
    // contacts.
    benchmark::DoNotOptimize(touching);
  };
  for (int i = 0; i < warm; ++i) step();
  StepTimer timer;
  for (auto _ : st) {
    timer.start();
    step();
    timer.stop();
  }
  int asleep = 0, below = 0;
  for (btRigidBody* b : bodies) {
    asleep += b->getActivationState() == ISLAND_SLEEPING;
    btVector3 p = b->getWorldTransform().getOrigin();
    // A body at rest has its centre about 0.5 above the ground, so half a unit below it is well
    // past normal contact penetration.
    below += p.y() < terrainHeight(*w.hf, p.x(), p.z()) - 0.5f;
  }
  Figures f{timer.ms(), double(asleep) / kDropBodies, double(below) / kDropBodies, -1};
  st.counters["ms/step"] = f.msPerStep;
  st.counters["asleep"] = f.asleep;
  st.counters["fellThrough"] = f.fellThrough;
  g_figures[name] = f;
}

//------------------------------------------------------------------------------------------------
// The engine
//------------------------------------------------------------------------------------------------
class BenchTerrain : public Component, public HeightfieldSource {
 public:
  std::shared_ptr<const Heightfield> field;
  std::shared_ptr<const Heightfield> heightfield() const override { return field; }
};

// Moves its kinematic body around its circle every step and probes ahead (and maybe down).
class Patrol : public Component {
 public:
  void onStep() override {
    // Counted up before use, as in the raw step: pose 0 is set at creation and the first step
    // moves to pose 1.
    ++n;
    Vec3 p;
    Quat q;
    kinematicPose(*hf, index, n, p, q);
    object().setPosition(p);
    object().setRotation(q);
    RaycastHit hit;
    physics::raycast(p, object().forward(), &hit, 50);
    if (index < 40) physics::raycast(p, Vec3(0, -1, 0), &hit, 25);
  }
  int index = 0, n = 0;
  // Not owned: points at the EngineWorld's terrain, which has to outlive the component's steps.
  const Heightfield* hf = nullptr;
};

// Goes at its first contact, or when its time is up (the first destruction asked for is the one
// that counts, so the timeout is not scheduled ahead).
class Shot : public Component {
 public:
  void onContactBegin(const Contact&) override { destroy(&object()); }
  void onStep() override {
    if (++age >= kShotLifeSteps) destroy(&object());
  }
  int age = 0;
};

// Fires projectiles from random patrols and flies the heavy body.
class Range : public Component {
 public:
  void onStep() override {
    ++n;
    // The pointer is filled in after this component is created, hence the check.
    if (heavy) heavy->addForce(Vec3(std::sin(float(n) * 0.01f) * 20000, 2000 * 9.81f, std::cos(float(n) * 0.01f) * 20000));
    for (int k = 0; k < kShotsPerStep; ++k) {
      int i = int(rng.next() * kKinematics) % kKinematics;
      Object* from = patrols[size_t(i)].get();
      Vec3 dir = normalize(from->rotation() * Vec3(rng.range(-0.2f, 0.2f), -0.5f, 1));
      Object* s = createObject("shot");
      s->setPosition(from->position() + dir * 4.0f);
      s->addComponent<SphereCollider>()->radius = 0.1f;
      auto* rb = s->addComponent<Rigidbody>();
      rb->mass = 0.1f;
      s->addComponent<Shot>();
      rb->setVelocity(dir * kShotSpeed);
    }
  }
  // Has to hold kKinematics entries in index order before the first step: shooters are picked
  // without a bounds check, and the order must match the raw side's.
  std::vector<Ref<Object>> patrols;
  Rigidbody* heavy = nullptr;
  Lcg rng;
  int n = 0;
};

class Prober : public Component {
 public:
  void onStep() override {
    RaycastHit hit;
    for (int r = 0; r < 1000; ++r) {
      float x = rng.range(-80, 80), z = rng.range(-125, 125);
      // Starts at 60 and is 120 long, so it ends at -60 like the raw ray.
      physics::raycast(Vec3(x, 60, z), Vec3(0, -1, 0), &hit, 120);
    }
  }
  Lcg rng;
};

struct EngineWorld {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  BulletPhysics* physics = nullptr;
  std::shared_ptr<Heightfield> hf = makeTerrain();
  EngineWorld() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/skyfang-physbench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "scenes");
    // The engine reads its scenes from a data directory, so a minimal one with a single empty
    // scene is written before the engine is created. The benchmark then adds its objects from
    // code.
    std::ofstream(dir / "build.json") << R"({"scenes": ["empty"], "layers": ["Default", "TransparentFX", "Ignore Raycast"]})";
    std::ofstream(dir / "scenes/empty.json") << R"({"objects": []})";
    EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    registerPhysicsTypes(engine->types());
    engine->types().add<BenchTerrain>("BenchTerrain");
    engine->types().add<Patrol>("Patrol");
    engine->types().add<Shot>("Shot");
    engine->types().add<Range>("Range");
    engine->types().add<Prober>("Prober");
    // The engine owns the module; the pointer kept here is for reading statistics and is dead once
    // the engine is reset.
    physics = engine->addModule(std::make_unique<BulletPhysics>(*engine));
    engine->loadBuildList();
    engine->loadFirstScene("empty");
    Object* t = createObject("terrain");
    t->setPosition(kTerrainOrigin);
    t->addComponent<BenchTerrain>()->field = hf;
    t->addComponent<TerrainCollider>();
  }
  ~EngineWorld() {
    // The engine goes before the directory it was set up with. The error code form of remove_all
    // reports a failed clean-up there instead of throwing from a destructor.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void step() { engine->runFrame(kDt); }
};

void engineMission(benchmark::State& st) {
  EngineWorld w;
  Object* rangeObj = createObject("range");
  auto* range = rangeObj->addComponent<Range>();
  for (int i = 0; i < kKinematics; ++i) {
    Object* o = createObject("patrol" + std::to_string(i));
    Vec3 p;
    Quat q;
    kinematicPose(*w.hf, i, 0, p, q);
    o->setPosition(p);
    o->setRotation(q);
    o->addComponent<BoxCollider>()->size = Vec3(3, 2, 5);
    o->addComponent<Rigidbody>()->isKinematic = true;
    auto* pat = o->addComponent<Patrol>();
    pat->index = i;
    pat->hf = w.hf.get();
    range->patrols.push_back(Ref<Object>(o));
  }
  Object* heavy = createObject("heavy");
  heavy->setPosition(Vec3(0, 40, 0));
  heavy->addComponent<BoxCollider>()->size = Vec3(3, 2, 8);
  auto* hb = heavy->addComponent<Rigidbody>();
  hb->mass = 2000;
  // Solves 1 - drag * kDt = 0.5^kDt: the factor is about 0.986 a step, which gives a drag of about
  // 0.688.
  hb->drag = (1 - std::pow(0.5f, kDt)) / kDt;  // the same damping as the raw world's
  hb->angularDrag = hb->drag;
  range->heavy = hb;
  for (int i = 0; i < 100; ++i) w.step();
  StepTimer timer;
  for (auto _ : st) {
    timer.start();
    w.step();
    timer.stop();
  }
  int alive = int(findAllOfType<Shot>().size());
  st.counters["ms/step"] = timer.ms();
  st.counters["projectiles"] = alive;
  g_figures["Mission engine"] = {timer.ms(), -1, -1, double(alive)};
}

void engineDrop(benchmark::State& st, int warm, const char* name) {
  EngineWorld w;
  std::vector<Object*> bodies;
  for (int i = 0; i < kDropBodies; ++i) {
    Object* o = createObject("b" + std::to_string(i));
    o->setPosition(dropPosition(*w.hf, i));
    // This constructor takes w first, so the rotation equals the raw one written as x, y, z, w.
    o->setRotation(glm::normalize(Quat(1, 0.1f * float(i % 5), 0.2f, 0)));
    if (i % 2) o->addComponent<SphereCollider>()->radius = 0.5f;
    else o->addComponent<BoxCollider>();
    // Left at the component's defaults, so the run shows what a plain engine body costs.
    o->addComponent<Rigidbody>();
    bodies.push_back(o);
  }
  createObject("prober")->addComponent<Prober>();
  for (int i = 0; i < warm; ++i) w.step();
  StepTimer timer;
  for (auto _ : st) {
    timer.start();
    w.step();
    timer.stop();
  }
  int below = 0;
  for (Object* o : bodies) {
    Vec3 p = o->position();
    below += p.y < terrainHeight(*w.hf, p.x, p.z) - 0.5f;
  }
  BulletPhysics::Stats s = w.physics->stats();
  Figures f{timer.ms(), double(s.sleepingBodies) / kDropBodies, double(below) / kDropBodies, -1};
  st.counters["ms/step"] = f.msPerStep;
  st.counters["asleep"] = f.asleep;
  st.counters["fellThrough"] = f.fellThrough;
  g_figures[name] = f;
}

constexpr int kLandingSteps = 150;  // 3 s from the drop
constexpr int kRestWarm = 600;      // 12 s

// Each wrapper fixes the scenario, the warm-up and the name the figures are stored under;
// printTable looks up those same strings for its ratios.
void BM_MissionRaw(benchmark::State& st) { rawMission(st); }
void BM_MissionEngine(benchmark::State& st) { engineMission(st); }
void BM_DropLandingRaw(benchmark::State& st) { rawDrop(st, true, 0, "Drop landing raw"); }
void BM_DropLandingEngine(benchmark::State& st) { engineDrop(st, 0, "Drop landing engine"); }
void BM_DropRestingRaw(benchmark::State& st) { rawDrop(st, true, kRestWarm, "Drop resting raw"); }
void BM_DropRestingEngine(benchmark::State& st) { engineDrop(st, kRestWarm, "Drop resting engine"); }
void BM_DropRestingRawBulletDefaults(benchmark::State& st) { rawDrop(st, false, kRestWarm, "Drop resting raw, Bullet defaults"); }

BENCHMARK(BM_MissionRaw)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionEngine)->Iterations(500)->Unit(benchmark::kMillisecond);
// The iteration count is fixed because every iteration advances the same world: with no warm-up,
// 150 iterations are exactly the landing phase. A count chosen by the library would run on into
// the resting phase.
BENCHMARK(BM_DropLandingRaw)->Iterations(kLandingSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropLandingEngine)->Iterations(kLandingSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropRestingRaw)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropRestingEngine)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropRestingRawBulletDefaults)->Iterations(200)->Unit(benchmark::kMillisecond);

void printTable() {
  std::printf("\n%-36s %10s %8s %8s %12s\n", "world", "ms/step", "asleep", "fell", "projectiles");
  for (const auto& [name, f] : g_figures) {
    std::printf("%-36s %10.3f", name.c_str(), f.msPerStep);
    // The blank is as wide as the number with its percent sign, so later columns stay aligned.
    f.asleep >= 0 ? std::printf(" %7.1f%%", f.asleep * 100) : std::printf(" %8s", "");
    f.fellThrough >= 0 ? std::printf(" %7.1f%%", f.fellThrough * 100) : std::printf(" %8s", "");
    f.alive >= 0 ? std::printf(" %12.0f\n", f.alive) : std::printf("\n");
  }
  auto ratio = [](const char* label, const char* eng, const char* raw) {
    auto e = g_figures.find(eng), r = g_figures.find(raw);
    // A benchmark filter may have left out one side of a pair; the ratio line is then skipped.
    if (e != g_figures.end() && r != g_figures.end() && r->second.msPerStep > 0)
      std::printf("engine / raw, %-22s %6.2fx\n", label, e->second.msPerStep / r->second.msPerStep);
  };
  std::printf("\n");
  ratio("mission", "Mission engine", "Mission raw");
  ratio("drop, landing", "Drop landing engine", "Drop landing raw");
  ratio("drop, resting", "Drop resting engine", "Drop resting raw");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so whatever remains is a mistyped one and
  // stops the run before any long benchmark starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printTable();
  return 0;
}
