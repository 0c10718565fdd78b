// Bodies: free fall and rest, kinematic pushing, teleports, forces in their four modes, explosions,
// sleep, rotation locks, compound and scaled colliders, bad input and determinism.
#include <cmath>

#include "physics_fixture.h"

using namespace sf;
using namespace sf::test;

namespace {

class Bodies : public PhysicsFixture {};

TEST_F(Bodies, DroppedBoxLandsWhenFreeFallSaysAndComesToRest) {
  boot();
  ground();
  Object* box = dynamicBox("box", Vec3(2, 10.5f, -3));
  auto* rec = box->addComponent<Recorder>();
  steps(300);  // 6 s
  // It falls 10 units: sqrt(2 h / g) = 1.428 s.
  ASSERT_FALSE(rec->beginTimes.empty());
  EXPECT_NEAR(rec->beginTimes.front(), std::sqrt(2 * 10 / 9.81), 0.03);
  // The impact speed is g t, reported as the ground's velocity relative to the box (upward).
  EXPECT_NEAR(rec->contacts.front().relativeVelocity.y, 9.81 * 1.428, 0.4);
  EXPECT_EQ(rec->count("begin"), 1);
  Vec3 p = box->position();
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_NEAR(p.x, 2, 5e-3f);
  EXPECT_NEAR(p.z, -3, 5e-3f);
  EXPECT_NEAR(angle(box->rotation(), identityQuat()), 0, 0.5f);
  auto* rb = box->getComponent<Rigidbody>();
  EXPECT_TRUE(rb->isSleeping());
  EXPECT_NEAR(length(rb->velocity()), 0, 1e-3f);
}

TEST_F(Bodies, KinematicCarriedByItsTransformPushesADynamicBody) {
  boot();
  ground();
  Object* pusher = make("pusher", Vec3(-3, 0.6f, 0));
  addBox(pusher, Vec3(1, 1.2f, 1));
  auto* kin = addBody(pusher, 1, true);
  Object* crate = dynamicBox("crate", Vec3(0, 0.5f, 0));
  steps(20);
  float before = crate->position().x;
  // 2 units per second along +x, set on the object every step.
  for (int i = 0; i < 100; ++i) {
    pusher->translate(Vec3(0.04f, 0, 0), Space::World);
    steps(1);
  }
  EXPECT_NEAR(pusher->position().x, 1, 1e-4f);  // the kinematic goes exactly where it is put
  EXPECT_NEAR(kin->velocity().x, 2, 0.05f);
  EXPECT_GT(crate->position().x, before + 1.5f);
  EXPECT_GT(crate->position().x, pusher->position().x + 0.9f);  // ahead of the pusher, not through it
  // A kinematic body moved to a pose by movePosition gets there after the next step.
  kin->movePosition(Vec3(-5, 0.6f, 4));
  EXPECT_NEAR(pusher->position().x, 1, 1e-4f);
  steps(1);
  EXPECT_NEAR(distance(pusher->position(), Vec3(-5, 0.6f, 4)), 0, 1e-4f);
}

TEST_F(Bodies, TransformWritesTeleportWithoutWakingOrLosingVelocity) {
  boot();
  ground();
  Object* a = dynamicBox("a", Vec3(0, 0.5f, 0));
  auto* ra = a->getComponent<Rigidbody>();
  steps(150);
  ASSERT_TRUE(ra->isSleeping());
  a->setPosition(Vec3(5, 0.5f, 0));
  steps(5);
  EXPECT_TRUE(ra->isSleeping());
  EXPECT_NEAR(a->position().x, 5, 1e-5f);
  // A raycast sees it where it was put.
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(5, 5, 0), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.object.get(), a);

  Object* b = make("b", Vec3(0, 20, 0));
  addBox(b);
  auto* rb = addBody(b);
  rb->useGravity = false;
  rb->setVelocity(Vec3(3, 0, 0));
  steps(1);
  b->setPosition(Vec3(0, 20, 10));
  steps(1);
  EXPECT_NEAR(rb->velocity().x, 3, 1e-4f);
  EXPECT_NEAR(b->position().z, 10, 1e-5f);
  EXPECT_NEAR(b->position().x, 0.06f, 1e-4f);
}

struct ModeCase {
  ForceMode mode;
  float expectedDv;  // for an input of 2 on a 4 kg body over one 0.02 s step
};

TEST_F(Bodies, ForceModesAddUpUntilTheNextStepAndAreClearedAfterIt) {
  boot();
  const ModeCase cases[] = {
      {ForceMode::Force, 2.0f / 4 * 0.02f},
      {ForceMode::Acceleration, 2.0f * 0.02f},
      {ForceMode::Impulse, 2.0f / 4},
      {ForceMode::VelocityChange, 2.0f},
  };
  int i = 0;
  for (const auto& c : cases) {
    Object* o = make("b" + std::to_string(i), Vec3(float(i) * 10, 50, 0));
    ++i;
    addSphere(o, 0.5f);
    auto* rb = addBody(o, 4);
    rb->useGravity = false;
    rb->angularDrag = 0;
    // Two halves, added in frame time: they add up.
    rb->addForce(Vec3(0, 0, 1), c.mode);
    rb->addForce(Vec3(0, 0, 1), c.mode);
    EXPECT_NEAR(rb->velocity().z, 0, 1e-6f) << int(c.mode);  // nothing happens before the step
    steps(1);
    EXPECT_NEAR(rb->velocity().z, c.expectedDv, 1e-4f) << int(c.mode);
    steps(1);
    EXPECT_NEAR(rb->velocity().z, c.expectedDv, 1e-4f) << int(c.mode) << " (cleared after the step)";
    // Torque in the mass-free mode: an angular velocity change whatever the inertia.
    rb->addTorque(Vec3(0, 1.5f, 0), ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(rb->angularVelocity().y, 1.5f, 1e-3f);
  }
}

TEST_F(Bodies, RelativeForceFollowsTheBodyAxesAfterAYaw) {
  boot();
  Object* o = make("heli", Vec3(0, 30, 0));
  addBox(o, Vec3(1, 1, 3));
  auto* rb = addBody(o, 2);
  rb->useGravity = false;
  o->setEulerAngles(Vec3(0, 90, 0));  // nose to +x
  steps(1);
  rb->addRelativeForce(Vec3(0, 0, 10), ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(rb->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(rb->velocity().z, 0, 1e-3f);
  // A relative torque about the own forward axis rolls about world x now.
  rb->addRelativeTorque(Vec3(0, 0, 1), ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb->angularVelocity().x, 1, 1e-3f);
  EXPECT_NEAR(rb->angularVelocity().z, 0, 1e-3f);
}

TEST_F(Bodies, ExplosionPushesNearBodiesOutAndUpAndLeavesFarOnesAlone) {
  boot();
  auto body = [&](const std::string& n, Vec3 p) {
    Object* o = make(n, p);
    addSphere(o, 0.5f);
    auto* rb = addBody(o, 1);
    rb->useGravity = false;
    return rb;
  };
  Rigidbody* near = body("near", Vec3(3, 0, 0));
  Rigidbody* mid = body("mid", Vec3(0, 0, -6));
  Rigidbody* far = body("far", Vec3(30, 0, 0));
  for (Rigidbody* rb : {near, mid, far}) rb->addExplosionForce(10, Vec3(0), 10, 2, ForceMode::Impulse);
  steps(1);
  Vec3 vn = near->velocity(), vm = mid->velocity();
  EXPECT_GT(vn.x, 0);
  EXPECT_GT(vn.y, 0);  // lifted, though level with the blast
  EXPECT_LT(vm.z, 0);
  EXPECT_GT(vm.y, 0);
  // Linear fall-off: |v| = 10 (1 - d / 10).
  EXPECT_NEAR(length(vn), 7, 1e-3f);
  EXPECT_NEAR(length(vm), 4, 1e-3f);
  EXPECT_EQ(far->velocity(), Vec3(0));
}

TEST_F(Bodies, SleepWakeAndForcesWake) {
  boot();
  Object* o = make("o", Vec3(0, 5, 0));
  addBox(o);
  auto* rb = addBody(o);
  rb->useGravity = false;
  rb->setVelocity(Vec3(1, 0, 0));
  steps(1);
  EXPECT_FALSE(rb->isSleeping());
  rb->sleep();
  EXPECT_TRUE(rb->isSleeping());
  steps(10);
  EXPECT_TRUE(rb->isSleeping());
  EXPECT_EQ(rb->velocity(), Vec3(0));
  rb->wakeUp();
  EXPECT_FALSE(rb->isSleeping());
  rb->sleep();
  rb->addForce(Vec3(0, 0, 100));
  EXPECT_FALSE(rb->isSleeping());
  steps(1);
  EXPECT_GT(rb->velocity().z, 0);
}

TEST_F(Bodies, RotationLocksHoldPerAxis) {
  boot();
  Object* o = make("o", Vec3(0, 5, 0));
  addBox(o);
  auto* rb = addBody(o);
  rb->useGravity = false;
  rb->freezeRotationY = true;
  steps(1);
  rb->addTorque(Vec3(1, 1, 0), ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb->angularVelocity().x, 1, 1e-3f);
  EXPECT_EQ(rb->angularVelocity().y, 0);
  // Unlocking takes effect at the next step.
  rb->freezeRotationY = false;
  rb->addTorque(Vec3(0, 1, 0), ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb->angularVelocity().y, 1, 1e-2f);
}

TEST_F(Bodies, ChildCollidersAndScaleShapeTheBody) {
  boot();
  ground();
  // A body whose two child boxes stand side by side, 2 units apart: it rests level on both.
  Object* root = make("cart", Vec3(0, 3, 0));
  addBody(root, 2);
  Object* l = make("left", Vec3(-1, 0, 0), root);
  Object* r = make("right", Vec3(1, 0, 0), root);
  addBox(l);
  addBox(r);
  auto* rl = l->addComponent<Recorder>();
  auto* rr = r->addComponent<Recorder>();
  auto* rroot = root->addComponent<Recorder>();
  // A box scaled by 2 rests with its centre 1 above the ground.
  Object* big = dynamicBox("big", Vec3(6, 3, 0));
  big->setLocalScale(Vec3(2));
  steps(200);
  EXPECT_NEAR(root->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(root->position().x, 0, 0.02f);
  EXPECT_NEAR(angle(root->rotation(), identityQuat()), 0, 1);
  EXPECT_NEAR(l->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(big->position().y, 1, 0.02f);
  EXPECT_EQ(l->getComponent<BoxCollider>()->attachedRigidbody(), root->getComponent<Rigidbody>());
  EXPECT_NEAR(root->getComponent<Rigidbody>()->worldCenterOfMass().x, 0, 0.02f);
  // Each child collider has its own pair with the ground; the body's object hears both.
  EXPECT_EQ(rl->count("begin"), 1);
  EXPECT_EQ(rr->count("begin"), 1);
  EXPECT_EQ(rroot->count("begin"), 2);
  EXPECT_EQ(rl->contacts.front().collider.get(), l->getComponent<Collider>());
}

TEST_F(Bodies, BadInputLogsOneLineNamingTheObjectAndStaysSane) {
  boot();
  ground();
  Object* zero = dynamicBox("zeroMass", Vec3(-4, 3, 0), 0);
  Object* neg = dynamicBox("negMass", Vec3(-2, 3, 0), -5);
  Object* nanny = dynamicBox("nanny", Vec3(2, 3, 0));
  auto* rn = nanny->getComponent<Rigidbody>();
  Object* flat = make("flatMesh", Vec3(4, 3, 0));
  auto mesh = std::make_shared<MeshData>();
  mesh->name = "flat";
  mesh->positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};  // one triangle with no area
  mesh->indices = {0, 1, 2};
  auto* mc = flat->addComponent<MeshCollider>();
  mc->mesh = mesh;
  mc->convex = true;
  addBody(flat);
  steps(1);
  rn->addForce(Vec3(NAN, 0, 0));
  rn->addTorque(Vec3(0, INFINITY, 0));
  rn->setVelocity(Vec3(0, NAN, 0));
  rn->addExplosionForce(NAN, Vec3(0), 5);
  nanny->setPosition(Vec3(NAN, 0, 0));
  steps(150);
  EXPECT_EQ(logCount("'zeroMass': mass must be above 0"), 1);
  EXPECT_EQ(logCount("'negMass': mass must be above 0"), 1);
  EXPECT_EQ(logCount("'flatMesh': mesh 'flat' has no triangle with an area"), 1);
  EXPECT_EQ(logCount("'nanny': ignored a non-finite force"), 1);
  EXPECT_EQ(logCount("'nanny': ignored a non-finite torque"), 1);
  EXPECT_EQ(logCount("'nanny': ignored a non-finite velocity"), 1);
  EXPECT_EQ(logCount("'nanny': ignored an explosion"), 1);
  EXPECT_EQ(logCount("'nanny': ignored a non-finite position"), 1);
  // The bad-mass bodies fall and rest as if they weighed 1; nothing is non-finite.
  EXPECT_NEAR(zero->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(neg->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(nanny->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(nanny->position().x, 2, 0.01f);
  EXPECT_TRUE(std::isfinite(flat->position().y));
  // A finite but absurd push overflows: the body goes back to its last sane pose, at rest, and
  // still takes part afterwards.
  rn->addForce(Vec3(3e38f, 0, 0), ForceMode::VelocityChange);
  rn->addForce(Vec3(3e38f, 0, 0), ForceMode::VelocityChange);
  steps(2);
  EXPECT_EQ(logCount("'nanny': the body's state became non-finite"), 1);
  EXPECT_NEAR(nanny->position().x, 2, 0.01f);
  EXPECT_TRUE(std::isfinite(rn->velocity().x));
  rn->addForce(Vec3(0, 5, 0), ForceMode::VelocityChange);
  steps(10);
  EXPECT_GT(nanny->position().y, 1);
  EXPECT_NEAR(zero->position().y, 0.5f, 0.02f);  // the others never noticed
}

// Same inputs, same results: two fresh worlds run the same busy scene bit for bit alike.
TEST_F(Bodies, SameInputsGiveTheSameResults) {
  auto run = [&] {
    boot();
    ground();
    std::vector<Object*> all;
    for (int i = 0; i < 30; ++i) {
      Object* o = make("b" + std::to_string(i), Vec3(float(i % 5) * 0.7f, 2 + float(i) * 1.1f, float(i % 3) * 0.6f));
      if (i % 2) addBox(o, Vec3(0.8f, 0.6f, 1));
      else addSphere(o, 0.4f);
      addBody(o, 1 + float(i % 4));
      o->setEulerAngles(Vec3(float(i) * 13, float(i) * 7, 0));
      all.push_back(o);
    }
    std::vector<float> out;
    for (int f = 0; f < 200; ++f) {
      if (f == 50) all[3]->getComponent<Rigidbody>()->addExplosionForce(300, Vec3(0, 0, 0), 8, 1);
      steps(1);
      RaycastHit hit;
      if (physics::raycast(Vec3(1, 20, 0.5f), Vec3(0, -1, 0), &hit)) out.push_back(hit.distance);
    }
    for (Object* o : all) {
      Vec3 p = o->position();
      Quat q = o->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    engine_.reset();
    return out;
  };
  std::vector<float> a = run();
  std::vector<float> b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

}  // namespace
