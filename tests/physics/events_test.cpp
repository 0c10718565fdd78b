// Contact and trigger events: begin/stay/end, enter/exit, who receives them, destruction during
// dispatch, the layer matrix and pair ignoring, and layers that touch without pushing.
#include "physics_fixture.h"

using namespace sf;
using namespace sf::test;

namespace {

class Events : public PhysicsFixture {};

// The phases in order, repeats collapsed: "begin stay end".
std::string phases(const Recorder& r) {
  std::string out, last;
  for (const auto& e : r.events) {
    std::string p = e.substr(0, e.find(' '));
    if (p == last) continue;
    out += (out.empty() ? "" : " ") + p;
    last = p;
  }
  return out;
}

TEST_F(Events, ContactBeginsOnceStaysAndEndsAfterSeparation) {
  boot();
  Object* g = ground();
  auto* rg = g->addComponent<Recorder>();
  Object* box = dynamicBox("box", Vec3(0, 1.5f, 0));
  auto* rb = box->addComponent<Recorder>();
  steps(60);
  EXPECT_EQ(rb->count("begin"), 1);
  EXPECT_EQ(rg->count("begin"), 1);
  EXPECT_GT(rb->count("stay"), 5);
  // The normal points from the other collider toward the receiver; the points lie on the contact.
  const Contact& c = rb->contacts.front();
  ASSERT_FALSE(c.points.empty());
  EXPECT_GT(c.points.front().normal.y, 0.99f);
  EXPECT_LT(rg->contacts.front().points.front().normal.y, -0.99f);
  EXPECT_NEAR(c.points.front().point.y, 0, 0.1f);  // within a step's travel at the impact
  EXPECT_EQ(c.otherObject.get(), g);
  EXPECT_EQ(c.otherBodyObject.get(), g);
  EXPECT_EQ(c.collider.get(), box->getComponent<BoxCollider>());
  EXPECT_EQ(c.otherCollider.get(), g->getComponent<BoxCollider>());
  // Lift it clear: one end on each side, then nothing.
  box->setPosition(Vec3(0, 5, 0));
  steps(5);
  EXPECT_EQ(phases(*rb), "begin stay end");
  EXPECT_EQ(phases(*rg), "begin stay end");
  EXPECT_EQ(rb->count("end"), 1);
}

TEST_F(Events, RestingPairsSendNoStayWhileAsleep) {
  boot();
  ground();
  Object* box = dynamicBox("box", Vec3(0, 0.5f, 0));
  auto* r = box->addComponent<Recorder>();
  steps(200);
  ASSERT_TRUE(box->getComponent<Rigidbody>()->isSleeping());
  size_t n = r->events.size();
  steps(20);
  EXPECT_EQ(r->events.size(), n);
  EXPECT_EQ(r->count("end"), 0);  // still touching
}

TEST_F(Events, TriggerEnterAndExitOnceEach) {
  boot();
  Object* zone = make("zone", Vec3(0, 5, 0));
  addBox(zone, Vec3(4, 2, 4))->isTrigger = true;
  auto* rz = zone->addComponent<Recorder>();
  Object* ball = make("ball", Vec3(0, 10, 0));
  addSphere(ball, 0.5f);
  addBody(ball);
  auto* rball = ball->addComponent<Recorder>();
  steps(150);
  EXPECT_EQ(phases(*rz), "enter tstay exit");
  EXPECT_EQ(rz->count("enter"), 1);
  EXPECT_EQ(rz->count("exit"), 1);
  EXPECT_EQ(rz->events.front(), "enter ball");
  EXPECT_EQ(rball->count("enter"), 1);
  EXPECT_EQ(rball->count("exit"), 1);
  EXPECT_LT(ball->position().y, 0);  // a trigger does not stop it
}

TEST_F(Events, ChildTriggerOfAMovingBodyReachesItsObjectAndTheBodys) {
  boot();
  // The body flies along +x at 5 u/s; its child trigger sticks out 3 units to the side (+z) and
  // sweeps through a static post that the body itself passes by.
  Object* ship = make("ship", Vec3(-10, 2, 0));
  addSphere(ship, 0.5f);
  auto* body = addBody(ship);
  body->useGravity = false;
  body->setVelocity(Vec3(5, 0, 0));
  Object* sensor = make("sensor", Vec3(0, 0, 3), ship);
  addSphere(sensor, 0.5f)->isTrigger = true;
  auto* rShip = ship->addComponent<Recorder>();
  auto* rSensor = sensor->addComponent<Recorder>();
  Object* post = make("post", Vec3(0, 2, 3));
  addBox(post, Vec3(0.5f, 4, 0.5f));
  auto* rPost = post->addComponent<Recorder>();
  steps(200);  // 4 s: 20 units
  EXPECT_GT(ship->position().x, 9);
  EXPECT_EQ(phases(*rSensor), "enter tstay exit");
  EXPECT_EQ(phases(*rShip), "enter tstay exit");  // the body's object hears its child's trigger
  EXPECT_EQ(rSensor->count("enter"), 1);
  EXPECT_EQ(rShip->count("exit"), 1);
  EXPECT_EQ(rPost->count("enter"), 1);
  EXPECT_EQ(rPost->events.front(), "enter sensor");
  EXPECT_NEAR(ship->position().z, 0, 1e-4f);  // no contact response
}

TEST_F(Events, NoEventsWithoutABodyOrBetweenKinematicAndStatic) {
  boot();
  Object* a = make("staticTrigger", Vec3(0, 0, 0));
  addBox(a, Vec3(2))->isTrigger = true;
  auto* ra = a->addComponent<Recorder>();
  Object* b = make("staticBox", Vec3(0.5f, 0, 0));
  addBox(b);
  Object* k = make("kin", Vec3(10, 0, 0));
  addBox(k);
  addBody(k, 1, true);
  auto* rk = k->addComponent<Recorder>();
  Object* wall = make("wall", Vec3(10.5f, 0, 0));
  addBox(wall);
  steps(10);
  EXPECT_TRUE(ra->events.empty());
  EXPECT_TRUE(rk->events.empty());
  // A kinematic body does set off a trigger.
  k->setPosition(Vec3(0, 0, 0.5f));
  steps(3);
  EXPECT_EQ(ra->count("enter"), 1);
  EXPECT_EQ(rk->count("enter"), 1);
}

int g_selfHits = 0;

// Destroys its own object at its first contact (and counts every one it gets).
class SelfDestruct : public Component {
 public:
  void onContactBegin(const Contact&) override {
    ++g_selfHits;
    destroy(&object());
  }
  void onTriggerEnter(const TriggerEvent&) override {
    ++g_selfHits;
    destroy(&object());
  }
};

TEST_F(Events, AnObjectDestroyedInItsHookTakesPartUntilTheFlushThenSendsNothing) {
  Engine& e = boot();
  e.types().add<SelfDestruct>("SelfDestruct");
  // A trigger projectile crosses two targets in two steps of one frame.
  Object* shot = make("shot", Vec3(0, 5, 0));
  addSphere(shot, 0.2f)->isTrigger = true;
  auto* rb = addBody(shot);
  rb->useGravity = false;
  shot->addComponent<SelfDestruct>();
  g_selfHits = 0;
  Object* t1 = make("t1", Vec3(1, 5, 0));
  addBox(t1, Vec3(0.2f, 1, 1));
  auto* r1 = t1->addComponent<Recorder>();
  Object* t2 = make("t2", Vec3(2, 5, 0));
  addBox(t2, Vec3(0.2f, 1, 1));
  auto* r2 = t2->addComponent<Recorder>();
  steps(1);
  rb->setVelocity(Vec3(50, 0, 0));  // 1 unit per step
  frames(1, 0.02);  // at x = 1: inside t1
  EXPECT_EQ(r1->count("enter"), 0);
  frames(1, 0.04);  // two steps: t1 then t2, both in this frame; the shot is destroyed at its end
  EXPECT_EQ(g_selfHits, 2);  // still there for its second hit
  EXPECT_EQ(r1->count("enter"), 1);
  EXPECT_EQ(r2->count("enter"), 1);
  EXPECT_EQ(r1->count("exit"), 1);  // it left t1 in the second step, before the flush
  size_t n1 = r1->events.size(), n2 = r2->events.size();
  steps(5);
  EXPECT_EQ(r1->events.size(), n1);  // after the flush it sends nothing more
  EXPECT_EQ(r2->events.size(), n2);

  // Contacts: a ball destroyed in its own begin hook; the ground hears begin, then stays while the
  // ball is still there in the same frame, and never an end.
  Object* g = ground("floor");
  auto* rg = g->addComponent<Recorder>();
  Object* ball = make("ball", Vec3(0, 0.5f, 8));
  addSphere(ball, 0.5f);
  addBody(ball);
  ball->addComponent<SelfDestruct>();
  Ref<Object> gone(ball);
  frames(1, 0.06);  // three steps
  EXPECT_EQ(rg->count("begin"), 1);
  EXPECT_GE(rg->count("stay"), 1);
  EXPECT_FALSE(gone);
  steps(10);
  EXPECT_EQ(rg->count("end"), 0);
  EXPECT_EQ(rg->count("begin"), 1);
}

// Hides whatever it touches.
class Hider : public Component {
 public:
  void onContactBegin(const Contact& c) override {
    if (Object* o = c.otherObject.get()) o->setActive(false);
  }
};

TEST_F(Events, AHandlerMayHideTheOtherSideWhileEventsAreDispatched) {
  Engine& e = boot();
  e.types().add<Hider>("Hider");
  Object* g = ground();
  auto* rg = g->addComponent<Recorder>();
  Object* ball = make("ball", Vec3(0, 0.5f, 0));
  addSphere(ball, 0.5f);
  addBody(ball);
  ball->addComponent<Hider>();
  auto* rb = ball->addComponent<Recorder>();
  steps(60);
  EXPECT_FALSE(g->activeInHierarchy());
  EXPECT_LT(ball->position().y, -1);  // the ground went with its object
  EXPECT_EQ(rg->count("begin"), 1);  // heard before it was hidden
  EXPECT_EQ(rb->count("begin"), 1);
  EXPECT_EQ(rb->count("end"), 0);
}

TEST_F(Events, LayerMatrixAndPairIgnoringStopContacts) {
  boot();
  Object* g = ground();
  Object* a = dynamicBox("onPlayerLayer", Vec3(-3, 2, 0));
  a->setLayer(layerIndex("Player"));
  Object* b = dynamicBox("ignoresGround", Vec3(0, 2, 0));
  Object* c = dynamicBox("lands", Vec3(3, 2, 0));
  physics::ignoreLayerCollision(layerIndex("Player"), layerIndex("Default"));
  physics::ignoreCollision(b->getComponent<Collider>(), g->getComponent<Collider>());
  auto* ra = a->addComponent<Recorder>();
  auto* rb = b->addComponent<Recorder>();
  EXPECT_TRUE(physics::isIgnoringLayerCollision(layerIndex("Default"), layerIndex("Player")));
  EXPECT_TRUE(physics::isIgnoringCollision(g->getComponent<Collider>(), b->getComponent<Collider>()));
  steps(60);
  EXPECT_LT(a->position().y, -5);
  EXPECT_LT(b->position().y, -5);
  EXPECT_NEAR(c->position().y, 0.5f, 0.02f);
  EXPECT_TRUE(ra->events.empty());
  EXPECT_TRUE(rb->events.empty());
  // Restoring both: bodies put back above the ground land again.
  physics::ignoreLayerCollision(layerIndex("Player"), layerIndex("Default"), false);
  physics::ignoreCollision(b->getComponent<Collider>(), g->getComponent<Collider>(), false);
  for (Object* o : {a, b}) {
    o->setPosition(o == a ? Vec3(-3, 1, 0) : Vec3(0, 1, 0));
    o->getComponent<Rigidbody>()->setVelocity(Vec3(0));
  }
  steps(100);
  EXPECT_NEAR(a->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(b->position().y, 0.5f, 0.02f);
  EXPECT_EQ(ra->count("begin"), 1);
  // Ignoring a pair that touches now ends it.
  physics::ignoreCollision(b->getComponent<Collider>(), g->getComponent<Collider>());
  steps(2);
  EXPECT_EQ(rb->count("end"), 1);
  // Queries are not affected by either: a ray down at a hits the ground... and the mask still filters.
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast(Vec3(-3, 10, 0), Vec3(0, -1, 0), &hit));
  EXPECT_EQ(hit.object.get(), a);
  EXPECT_EQ(hit.layerName, "Player");
  ASSERT_TRUE(physics::raycast(Vec3(-3, 10, 0), Vec3(0, -1, 0), &hit, 100, ~physics::layerMask({"Player"})));
  EXPECT_EQ(hit.object.get(), g);
}

// A round a hundred times the mass of a light body, flown past it at 140 m/s (as the mover of a
// bullet sets its speed afresh each step), on a pair of layers that only report contacts: a strike
// and a graze of the body's corner are reported and neither moves it, a clear miss does nothing. Left
// to push, the same layers throw the body about, even on a graze: the solver's look-ahead at the
// coming strike shoves the body out of the way before anything touches.
TEST_F(Events, ContactOnlyLayersReportAStrikeButNeverPush) {
  struct Case { const char* what; float offset; bool strikes; } cases[] = {
      {"strike", 0, true}, {"graze of a corner", 2.3f, true}, {"clear miss", 2.6f, false}};
  for (const Case& c : cases) {
    for (bool contactOnly : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (contactOnly ? ", contact-only layers" : ", pushing layers"));
      engine_.reset();
      data_.write("physics.json", contactOnly ? R"({"contactOnlyLayerCollisions": [["Player", "Projectile"]]})" : "{}");
      boot();
      const Vec3 home(0, 60, 0);
      Object* light = make("light", home);
      light->setRotation(fromEuler(Vec3(0, 10, 0)));  // a corner reaches x = 2.2
      light->setLayer(layerIndex("Player"));
      addBox(light, Vec3(3, 2.6f, 8));
      Rigidbody* lb = addBody(light, 0.01f);
      lb->useGravity = false;
      lb->freezeRotationX = lb->freezeRotationY = lb->freezeRotationZ = true;
      auto* rec = light->addComponent<Recorder>();
      Object* shot = make("shot", Vec3(c.offset, 60, -40));
      shot->setLayer(layerIndex("Projectile"));
      addSphere(shot, 0.25f);
      Rigidbody* sb = addBody(shot, 1);
      sb->useGravity = false;
      float fastest = 0;
      for (int i = 0; i < 50; ++i) {
        sb->setVelocity(Vec3(0, 0, 140));
        steps(1);
        fastest = std::max(fastest, glm::length(lb->velocity()));
      }
      const float moved = glm::length(light->position() - home);
      if (contactOnly) {
        EXPECT_EQ(rec->count("begin"), c.strikes ? 1 : 0);
        EXPECT_LT(moved, 1e-4f);
        EXPECT_LT(fastest, 1e-4f);
      } else if (c.strikes) {
        EXPECT_GT(moved, 1) << "the fixture no longer shows the push it guards against";
      }
    }
  }
}

}  // namespace
