// The order of lifecycle hooks, deferred destruction, activation and messages by name.
#include <string>
#include <vector>

#include "support/fixture.h"

using namespace sf;

namespace {

std::vector<std::string> g_events;

// Records every hook as "<object>:<hook>".
class Tracker : public Component {
 public:
  void onCreate() override { rec("create"); }
  void onEnable() override { rec("enable"); }
  void onStart() override { rec("start"); }
  void onStep() override { rec("step"); }
  // The count goes up beside the log entry; the log is what the tests in this group compare.
  void onFrame() override {
    rec("frame");
    ++frames;
  }
  void onLateFrame() override { rec("late"); }
  void onGuiPass() override { rec("gui"); }
  void onDisable() override { rec("disable"); }
  void onDestroy() override { rec("destroy"); }
  void Ping() { rec("Ping"); }
  // The amount is cut to an int so the text is predictable: 7.0f is logged as "Hit 7", not "Hit
  // 7.000000".
  void Hit(float amount) { rec("Hit " + std::to_string(int(amount))); }
  int frames = 0;

 private:
  // The object's name is read at the moment of the hook, so a template copy logs as
  // "pair(Clone):create" while its child keeps the plain "inner".
  void rec(const std::string& what) { g_events.push_back(name() + ":" + what); }
};

// Has only a frame hook: must never be called for the others.
class FrameOnly : public Component {
 public:
  // Counting instead of logging keeps this component out of g_events, so it can share a scene with
  // a Tracker without changing the expected lists.
  void onFrame() override { ++calls; }
  int calls = 0;
};

// Makes a tracked object in its first step, as a weapon makes a round.
class StepSpawner : public Component {
 public:
  // The flag is set before anything is made, so later steps add no second object. The component is
  // added by its registered name, which means Tracker must be registered with the engine before
  // the first step.
  void onStep() override {
    if (done) return;
    done = true;
    createObject("made")->addComponent("Tracker");
  }
  bool done = false;
};

// Turns its object off at the first contact, before the components after it hear of it.
class ContactSwitch : public Component {
 public:
  void onContactBegin(const Contact&) override { object().setActive(false); }
};

// Counts the contacts that reach it. Placed before or after a ContactSwitch on the same object, it
// shows whether delivery went on past the switch.
class ContactHeard : public Component {
 public:
  void onContactBegin(const Contact&) override { ++heard; }
  int heard = 0;
};

// Fails in every frame hook, so a test can see whether the components after it still run and
// whether the fault is logged each time.
class Thrower : public Component {
 public:
  void onFrame() override { throw std::runtime_error("boom"); }
};

// Hands over the log and leaves it empty, so each comparison covers only what happened since the
// previous call. A moved-from vector has unspecified contents, hence the explicit clear().
std::vector<std::string> take() {
  auto e = std::move(g_events);
  g_events.clear();
  return e;
}

class Lifecycle : public test::EngineFixture {
 protected:
  // Starts the engine and registers the component types under the names the scene files use, so it
  // has to run before a scene naming them is loaded. Ping and Hit are registered as methods too,
  // since sendMessage looks them up by name. The log is global and outlives a single test, so
  // leftovers are dropped before returning.
  Engine& boot() {
    Engine& e = start();
    e.types().add<Tracker>("Tracker").method("Ping", &Tracker::Ping).method("Hit", &Tracker::Hit);
    e.types().add<FrameOnly>("FrameOnly");
    e.types().add<Thrower>("Thrower");
    e.types().add<StepSpawner>("StepSpawner");
    e.types().add<ContactSwitch>("ContactSwitch");
    e.types().add<ContactHeard>("ContactHeard");
    g_events.clear();
    return e;
  }
};

TEST_F(Lifecycle, FirstFramesRunHooksInTheDocumentedOrder) {
  data_.write("scenes/A.json", R"({"objects": [
    {"name": "a", "components": [{"type": "Tracker"}]},
    {"name": "b", "components": [{"type": "Tracker", "enabled": false}]}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  // Creation runs even for the disabled component; enabling only for the enabled one.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:create", "a:enable", "b:create"}));
  // 0.03 s at 0.02 s steps: one step in the first frame, two in the second (0.06 s in all).
  frames(1, 0.03);
  // The start hook comes before the first step, and b is missing altogether because its only
  // component is disabled. The 0.01 s left over here is what gives the next frame its second step:
  // 0.01 + 0.03 = 0.04.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:step", "a:frame", "a:late", "a:gui"}));
  frames(1, 0.03);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:step", "a:step", "a:frame", "a:late", "a:gui"}));
}

TEST_F(Lifecycle, AComponentMadeDuringAStepStartsBeforeThatFramesFrameHooks) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "s", "components": [{"type": "StepSpawner"}]}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  frames(1, 0.02);  // one step, which makes "made"
  // There is no "made:step": the object appeared while the only step of this frame was already
  // running. Creation and enabling are logged from inside addComponent, start follows before the
  // frame hooks.
  EXPECT_EQ(take(), (std::vector<std::string>{"made:create", "made:enable", "made:start", "made:frame", "made:late", "made:gui"}));
}

TEST_F(Lifecycle, AnEventStopsAtAnObjectTurnedOffByAnEarlierHandler) {
  data_.write("scenes/A.json", R"({"objects": [
    {"name": "a", "components": [{"type": "ContactSwitch"}, {"type": "ContactHeard"}]},
    {"name": "b", "components": [{"type": "ContactHeard"}, {"type": "ContactSwitch"}]}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  // Shorter than a step, so the components get their first frame without any physics step.
  frames(1, 0.001);
  // The contact is handed straight to the engine by object id, so the scene needs no colliders.
  // Handlers run in component order, which is why a and b list the same two types in opposite
  // order.
  for (const char* name : {"a", "b"}) e.dispatchContact(findObject(name)->id(), ContactPhase::Begin, Contact{});
  // Both objects are inactive by now. findObject would return null for them, while the world's
  // findByPath still reaches them.
  EXPECT_EQ(e.world().findByPath("a")->getComponent<ContactHeard>()->heard, 0) << "turned off before its turn";
  EXPECT_EQ(e.world().findByPath("b")->getComponent<ContactHeard>()->heard, 1);
}

TEST_F(Lifecycle, EnableDisableAndDestroy) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "a", "components": [{"type": "Tracker"}],
    "children": [{"name": "kid", "components": [{"type": "Tracker", "enabled": false}]}]}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  frames(1, 0.01);
  take();
  Object* a = findObject("a");
  auto* kid = a->find("kid")->getComponent<Tracker>();
  // Enabling calls onEnable at once, outside any frame; onStart waits for the next frame, as the
  // following check shows.
  kid->setEnabled(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"kid:enable"}));
  frames(1, 0.001);  // no physics step this frame
  EXPECT_EQ(take(), (std::vector<std::string>{"kid:start", "a:frame", "kid:frame", "a:late", "kid:late", "a:gui", "kid:gui"}));

  // Activation changes reach the children inside the call, parent first. Switching back on repeats
  // only the enable hooks: start does not run a second time.
  a->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:disable", "kid:disable"}));
  frames(1, 0.001);
  EXPECT_TRUE(take().empty());
  a->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:enable", "kid:enable"}));

  Ref<Object> ref(a);
  // destroy() only marks the object. The raw pointer may be used until the end of the next frame;
  // after that only the Ref and the lookup by name are consulted.
  destroy(a);
  EXPECT_TRUE(a->isDestroying());
  frames(1, 0.001);
  // Still there and updating during the frame; disabled, then destroyed at its end, children too.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:frame", "kid:frame", "a:late", "kid:late", "a:gui", "kid:gui",
                                              "a:disable", "kid:disable", "a:destroy", "kid:destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(findObject("a"), nullptr);
}

TEST_F(Lifecycle, DestructionHooksReachDisabledComponentsAndTheEarliestScheduleWins) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "a", "components": [{"type": "Tracker", "enabled": false}]},
                                               {"name": "b", "components": [{"type": "Tracker"}]}, {"name": "c"}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  frames(1, 0.001);
  take();
  destroy(findObject("a"));
  frames(1, 0.001);
  // The disabled tracker gets its destroy hook but no disable hook, since it was never enabled. It
  // comes last because destruction waits until b has finished its frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"b:frame", "b:late", "b:gui", "a:destroy"}));

  Ref<Object> b(findObject("b"));
  destroy(b.get(), 1.0f);
  destroy(b.get(), 2.0f);  // later than the one scheduled: ignored
  frames(30);              // 0.5 s
  EXPECT_TRUE(b);
  // With the 30 frames before, this makes 61 frames of 1/60 s, about 1.017 s. That is just past
  // the 1 s schedule, and well short of the 2 s one that was ignored.
  frames(31);
  EXPECT_FALSE(b);

  Ref<Object> c(findObject("c"));
  destroy(c.get(), 1.0f);
  destroy(c.get(), 0.0f);  // sooner: it goes at the end of this frame
  frames(1);
  EXPECT_FALSE(c);
}

TEST_F(Lifecycle, DelayedDestructionCountsGameTime) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "a"}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  Ref<Object> a(findObject("a"));
  destroy(a.get(), 0.5f);
  time::setScale(0);
  frames(120);
  EXPECT_TRUE(a) << "a time scale of 0 freezes delayed destruction";
  time::setScale(1);
  // 31 frames of 1/60 s are about 0.517 s, just over the 0.5 s delay. The 120 frames at scale 0
  // counted for nothing, otherwise the object would have gone during them.
  frames(31);
  EXPECT_FALSE(a);
}

TEST_F(Lifecycle, MessagesReachDisabledComponentsAndMissingReceiversLogOnce) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "a", "components": [{"type": "Tracker", "enabled": false}]},
                                               {"name": "plain"}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  take();
  // The object is inactive-free here; hidden ones are not found by name, so keep the pointer.
  Object* a = findObject("a");
  a->sendMessage("Ping");
  a->sendMessage("Hit", 7);  // an integer reaches a float parameter
  EXPECT_EQ(take(), (std::vector<std::string>{"a:Ping", "a:Hit 7"}));
  // A string does not convert to the float parameter, so the call is dropped with a log line and
  // Hit never runs; the empty log below confirms it.
  a->sendMessage("Hit", std::string("lots"));
  EXPECT_EQ(logCount("Tracker.Hit takes float, got string"), 1);
  EXPECT_TRUE(take().empty());
  findObject("plain")->sendMessage("Ping");
  findObject("plain")->sendMessage("Ping");
  // Each send without a receiver adds its own line, so two sends give two.
  EXPECT_EQ(logCount("SendMessage Ping has no receiver"), 2);
  // Passing false as the last argument says that a receiver is optional, so the count stays at 2.
  findObject("plain")->sendMessage("Ping", {}, false);
  EXPECT_EQ(logCount("SendMessage Ping has no receiver"), 2);
}

TEST_F(Lifecycle, ComponentsWithoutAHookAreNotCalledAndFaultsAreContained) {
  // Thrower stands before FrameOnly on purpose: its exception must not keep the next component
  // from its hook. It is not switched off after a fault either, so three frames give three calls
  // and three log lines.
  data_.write("scenes/A.json", R"({"objects": [{"name": "a", "components": [{"type": "Thrower"}, {"type": "FrameOnly"}]}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  frames(3);
  EXPECT_EQ(findObject("a")->getComponent<FrameOnly>()->calls, 3);
  EXPECT_EQ(logCount("onFrame of Thrower on 'a' failed: boom"), 3);
}

TEST_F(Lifecycle, FindsByNamePathAndTagSeeOnlyActiveObjectsInCreationOrder) {
  data_.write("scenes/A.json", R"({"objects": [
    {"name": "Player", "tag": "Player", "children": [{"name": "weapon", "children": [{"name": "Missile"}]}]},
    {"name": "e1", "tag": "Enemy"}, {"name": "e2", "tag": "Enemy", "active": false}, {"name": "e3", "tag": "Enemy"}]})");
  Engine& e = boot();
  e.loadFirstScene("A");
  ASSERT_NE(findObject("Player/weapon/Missile"), nullptr);
  EXPECT_EQ(findObject("Player/weapon/Missile")->path(), "Player/weapon/Missile");
  EXPECT_EQ(findObject("Player")->find("weapon")->name(), "weapon");
  auto enemies = findAllWithTag("Enemy");
  ASSERT_EQ(enemies.size(), 2u);
  EXPECT_EQ(enemies[0]->name(), "e1");
  EXPECT_EQ(enemies[1]->name(), "e3");
  EXPECT_EQ(findObject("e2"), nullptr);
  // Changing a tag takes effect in lookups at once. With e1 retagged and e2 inactive, e3 is the
  // first match left.
  findObject("e1")->setTag("Untagged");
  EXPECT_EQ(findWithTag("Enemy")->name(), "e3");
  EXPECT_EQ(findObject("Player")->layer(), 0);
}

TEST_F(Lifecycle, StartRunsAfterEveryCreationHookOfACopy) {
  data_.write("templates/pair.json", R"({"root": {"name": "pair", "components": [{"type": "Tracker"}],
                                           "children": [{"name": "inner", "components": [{"type": "Tracker"}]}]}})");
  data_.write("scenes/A.json", R"({"objects": []})");
  Engine& e = boot();
  e.loadFirstScene("A");
  Object* copy = instantiate("pair", {1, 2, 3});
  // The components exist as soon as the call returns, but their start hooks are still to come. The
  // copy's root gets "(Clone)" added to its name.
  ASSERT_NE(copy, nullptr);
  // Creation ran inside the call; the caller can still hand settings over before start.
  EXPECT_EQ(take(), (std::vector<std::string>{"pair(Clone):create", "pair(Clone):enable", "inner:create", "inner:enable"}));
  frames(1, 0.001);
  auto ev = take();
  // Guards the two indexed reads below; the remaining events of the frame are not checked.
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[0], "pair(Clone):start");
  EXPECT_EQ(ev[1], "inner:start");
  EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
}

TEST_F(Lifecycle, HandlesReadNullAfterTheFlushAndSlotsAreReused) {
  data_.write("scenes/A.json", R"({"objects": []})");
  Engine& e = boot();
  e.loadFirstScene("A");
  Object* o = createObject("temp");
  auto* t = o->addComponent<Tracker>();
  Ref<Tracker> rt(t);
  Ref<Object> ro(o);
  // Destroying the object takes its components with it, so the handle to the tracker and the one
  // to the object must both turn null at the same flush.
  destroy(o);
  EXPECT_TRUE(rt) << "still there until the end of the frame";
  frames(1);
  EXPECT_FALSE(rt);
  EXPECT_FALSE(ro);
  Object* fresh = createObject("fresh");
  EXPECT_FALSE(ro) << "a reused slot does not revive an old handle";
  EXPECT_NE(fresh, nullptr);
}

TEST_F(Lifecycle, AddingComponentsWhileLoopingOverAnObjectsComponentsIsSafe) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "a", "components": [{"type": "FrameOnly"}, {"type": "Tracker"}]}]})");
  boot().loadFirstScene("A");
  Object* a = findObject("a");
  std::vector<std::string> seen;
  for (Component* c : a->components()) {
    seen.push_back(c->typeName());
    for (int i = 0; i < 20; ++i) a->addComponent<FrameOnly>();  // the storage moves under the loop
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"FrameOnly", "Tracker"})) << "the loop sees what was there when it began";
  // Two components at the start, plus 20 added in each of two passes, make 42. If the loop also
  // visited the new ones it would never end, as every visit adds more.
  EXPECT_EQ(a->components().size(), 42u);
}

}  // namespace

namespace {

class Placement : public test::EngineFixture {};

TEST_F(Placement, ParentingKeepsTheWorldPoseAndLocalAxesFollow) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "p", "position": [10, 0, 0], "euler": [0, 90, 0], "scale": [2, 2, 2]},
                                               {"name": "c", "position": [10, 0, 5]}]})");
  start().loadFirstScene("A");
  Object* p = findObject("p");
  Object* c = findObject("c");
  // Reparenting keeps the world pose by default, so the local position is recomputed from it. The
  // parent's yaw of 90 turns its right axis to -Z, so an offset of 5 in +Z is -5 along right, and
  // dividing by the scale of 2 gives -2.5.
  c->setParent(p);
  EXPECT_NEAR(glm::length(c->position() - Vec3(10, 0, 5)), 0, 1e-4);
  // Seen from the parent (turned right, scaled 2), the point 5 ahead in world z is 2.5 to its left.
  EXPECT_NEAR(glm::length(c->localPosition() - Vec3(-2.5f, 0, 0)), 0, 1e-4);
  // One unit ahead is scaled to 2 and turned to +X, and added to the parent's x of 10 gives 12.
  // The inverse undoes these in reverse order.
  EXPECT_NEAR(glm::length(p->transformPoint({0, 0, 1}) - Vec3(12, 0, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(p->inverseTransformPoint({12, 0, 0}) - Vec3(0, 0, 1)), 0, 1e-4);
  // The scale does not apply to translate: the parent moves 1 unit, from 10 to 11, not 2.
  p->translate({0, 0, 1});  // along its own forward (+X in the world)
  EXPECT_NEAR(glm::length(p->position() - Vec3(11, 0, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::length(c->position() - Vec3(11, 0, 5)), 0, 1e-4) << "children follow";
  p->rotate(kUp, 90);  // in its own frame: now facing -Z
  EXPECT_NEAR(glm::length(p->forward() - Vec3(0, 0, -1)), 0, 1e-4);
  p->setForward({0, 0, 1});
  EXPECT_NEAR(p->eulerAngles().y, 0, 1e-3);
  p->lookAt(p->position() + Vec3(-1, 0, 0));
  // Yaw is reported as 270 and not as -90, so comparisons must use the positive form.
  EXPECT_NEAR(p->eulerAngles().y, 270, 1e-3);
  // The child's local position stayed at (-2.5, 0, 0) through all the parent's moves. Without
  // keepWorld that same value is now read as a world position.
  c->setParent(nullptr, false);
  EXPECT_NEAR(glm::length(c->position() - Vec3(-2.5f, 0, 0)), 0, 1e-4) << "without keepWorld the local pose stays";
}

}  // namespace

namespace {

class Stepper : public Component {
 public:
  // One unit along world X per step, so x equals the number of steps run since the object was last
  // placed.
  void onStep() override { object().translate({1, 0, 0}, Space::World); }
};

// Reads the object's position while the frame is drawn.
class Sampler : public EngineModule {
 public:
  const char* moduleName() const override { return "sampler"; }
  void render(Engine&) override { drawn = findObject("m")->position().x; }
  // Starts at a value that no step produces, so a frame that never rendered can't pass for a drawn
  // position.
  float drawn = -1;
};

class Interpolation : public test::EngineFixture {};

TEST_F(Interpolation, ObjectsAreDrawnBetweenTheirLastTwoStepPoses) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "m", "interpolate": true, "components": [{"type": "Stepper"}]},
                                               {"name": "plain", "components": [{"type": "Stepper"}]}]})");
  Engine& e = start();
  e.types().add<Stepper>("Stepper");
  // The engine takes ownership of the module; the returned pointer is only for reading the sample.
  auto* sampler = e.addModule(std::make_unique<Sampler>());
  e.loadFirstScene("A");
  frames(1, 0.03);  // one step (x = 1), 0.01 s left over: half way from 0 to 1
  EXPECT_NEAR(sampler->drawn, 0.5f, 1e-4);
  EXPECT_NEAR(findObject("m")->position().x, 1, 1e-4) << "the true pose is back after the frame";
  frames(1, 0.03);  // two more steps (x = 3), nothing left over
  // With nothing left over, the drawn pose is the older of the last two step poses, x = 2 between
  // 2 and 3. Drawing therefore trails the true pose by up to one step.
  EXPECT_NEAR(sampler->drawn, 2.0f, 1e-4);
  findObject("m")->setPosition({10, 0, 0});  // moved outside the steps: no gliding back
  frames(1, 0.001);
  EXPECT_NEAR(sampler->drawn, 10, 1e-4);
  findObject("m")->setPosition({20, 0, 0});  // moved again, and a step follows in the same frame
  // The earlier 0.001 s plus 0.03 s holds one step, to x = 21, and leaves 0.011 s. That is 0.55 of
  // a step, so the object is drawn near 20.55.
  frames(1, 0.03);
  EXPECT_GE(sampler->drawn, 20) << "from where it was put, not from the older step pose";
  EXPECT_LT(sampler->drawn, 21);
}

// Moves and turns each step; writes a placement in the GUI pass or at the end of the frame when asked.
class Respawner : public Component {
 public:
  void onStep() override {
    object().translate({1, 0, 0}, Space::World);
    object().rotate({0, 10, 0}, Space::World);
  }
  void onGuiPass() override {
    // The request is used once: the flag is cleared before the move, so later GUI passes leave the
    // object alone.
    if (!guiMove) return;
    guiMove = false;
    object().setPosition({100, 0, 0});  // the position only: the rotation stays the stepped one
  }
  Routine MoveAtEndOfFrame() {
    // The routine resumes only after the frame has been drawn, so the write lands behind the
    // interpolated pose and must not be undone when the true pose is put back.
    co_await WaitEndOfFrame{};
    object().setPosition({-5, 0, 0});
  }
  bool guiMove = false;
};

TEST_F(Interpolation, PlacementsWrittenAfterTheDrawnPoseAreKept) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "m", "interpolate": true, "components": [{"type": "Respawner"}]}]})");
  Engine& e = start();
  e.types().add<Respawner>("Respawner");
  auto* sampler = e.addModule(std::make_unique<Sampler>());
  e.loadFirstScene("A");
  auto* r = findObject("m")->getComponent<Respawner>();
  frames(1, 0.03);  // x = 1, yaw 10, drawn half way
  r->guiMove = true;
  frames(1, 0.03);  // x = 3, yaw 30, drawn at x = 2, yaw 20; the GUI pass moves it
  EXPECT_NEAR(sampler->drawn, 2, 1e-4);
  Object* m = findObject("m");
  EXPECT_NEAR(m->position().x, 100, 1e-4) << "a write in the GUI pass survives the frame";
  // While the GUI pass runs, the object still carries its drawn pose with yaw 20. Only the
  // position was written, so the rotation must return to the stepped 30 and not stay at the drawn
  // 20.
  EXPECT_NEAR(m->eulerAngles().y, 30, 1e-3) << "the part not written goes back to its stepped value";
  frames(1, 0.001);  // no step
  EXPECT_NEAR(sampler->drawn, 100, 1e-4) << "no gliding from the old pose";

  r->startRoutine(r->MoveAtEndOfFrame());
  frames(1, 0.001);
  EXPECT_NEAR(m->position().x, -5, 1e-4) << "a write at the end of the frame survives it";
  // The step starts from the placement written at the end of the last frame: -5 + 1 = -4. Starting
  // from the older pose would give 101.
  frames(1, 0.02);  // one step: x = -4
  EXPECT_NEAR(m->position().x, -4, 1e-4);
}

}  // namespace

namespace {

class FindByType : public test::EngineFixture {};

TEST_F(FindByType, ComponentsOfATypeComeInCreationOrderWhateverSlotsTheyReuse) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "a", "components": [{"type": "FrameOnly"}, {"type": "FrameOnly"}]},
    {"name": "b", "components": [{"type": "FrameOnly"}]}, {"name": "off", "active": false, "components": [{"type": "FrameOnly"}]}]})");
  Engine& e = start();
  e.types().add<FrameOnly>("FrameOnly");
  e.loadFirstScene("A");
  destroy(findObject("a"));
  // The destroyed object and its two components leave at the end of this frame, which frees their
  // slots for c and d.
  frames(1);
  Object* c = createObject("c");  // reuses the freed slots
  c->addComponent<FrameOnly>();
  Object* d = createObject("d");
  d->addComponent<FrameOnly>();
  auto all = findAllOfType<FrameOnly>();
  ASSERT_EQ(all.size(), 3u) << "inactive objects are left out";
  // b is the oldest survivor and comes first, even if c and d now occupy earlier slots. Sorting by
  // slot would put the newer objects ahead of it.
  EXPECT_EQ(all[0]->name(), "b");
  EXPECT_EQ(all[1]->name(), "c");
  EXPECT_EQ(all[2]->name(), "d");
}

}  // namespace

namespace {

// Kept outside the component, because the probe no longer exists when the test reads which engine
// was current during its destruction.
Engine* g_destroyedUnder = nullptr;
class CurrentProbe : public Component {
 public:
  void onDestroy() override { g_destroyedUnder = Engine::current(); }
};

TEST(EngineInstances, ANewerEngineStaysCurrentWhenAnOlderOneGoesAndHooksActOnTheirOwn) {
  test::TempDir dir;
  EngineConfig cfg;
  cfg.dataDir = dir.path();
  cfg.logToStderr = false;
  auto older = std::make_unique<Engine>(cfg);
  older->types().add<CurrentProbe>("CurrentProbe");
  // createObject takes no engine and acts on the current one, so the probe has to be made before
  // the newer engine takes over.
  ASSERT_NE(createObject("probe")->addComponent<CurrentProbe>(), nullptr);
  auto newer = std::make_unique<Engine>(cfg);
  EXPECT_EQ(Engine::current(), newer.get());
  // The address is saved because reset() empties the owner. Afterwards it is only compared, never
  // dereferenced.
  Engine* o = older.get();
  older.reset();
  EXPECT_EQ(g_destroyedUnder, o) << "the older engine's destruction hooks ran against it";
  EXPECT_EQ(Engine::current(), newer.get()) << "the newer engine is still the running one";
  newer.reset();
  EXPECT_EQ(Engine::current(), nullptr);
}

}  // namespace

namespace {

TEST_F(Lifecycle, AWindowedRunRestsWhileNothingMovesOrNothingIsSeen) {
  Engine& e = boot();
  struct Case {
    bool shown;
    float scale;
    int target;
    // The least time a frame should take, in seconds; 0 means no limit. A target of -1 stands for
    // no target set.
    double least;
  } cases[] = {
      {true, 1, -1, 0},                                // in play: as fast as the display allows
      {true, 1, 30, 1.0 / 30},                         // or the game's own target
      {true, 0, -1, 1.0 / Engine::kIdleFrameRate},     // menus, pause, panels
      {true, 0, 144, 1.0 / Engine::kIdleFrameRate},    // even with a higher target
      {false, 1, -1, 1.0 / Engine::kHiddenFrameRate},  // minimised, even in play
  };
  // The clock is set directly and minFrameSeconds is asked for its answer, so no frames run and
  // nothing really waits. The rate of 144 with scale 0 shows that the idle rate overrides the
  // game's target.
  for (const Case& c : cases) {
    e.clock().scale = c.scale;
    e.clock().targetFrameRate = c.target;
    EXPECT_DOUBLE_EQ(e.minFrameSeconds(c.shown), c.least) << c.shown << " " << c.scale << " " << c.target;
  }
}

}  // namespace
