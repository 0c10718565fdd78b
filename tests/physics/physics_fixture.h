// A headless engine with the physics module, an empty scene and helpers that build small worlds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backends/bullet/bullet_physics.h"
#include "platform/heightfield.h"
#include "platform/physics.h"
#include "support/fixture.h"

namespace sf::test {

/// Records every contact and trigger event it receives as "<phase> <other object>".
class Recorder : public Component {
 public:
  void onContactBegin(const Contact& c) override { rec("begin", c); }
  void onContactStay(const Contact& c) override { rec("stay", c); }
  void onContactEnd(const Contact& c) override { rec("end", c); }
  void onTriggerEnter(const TriggerEvent& t) override { rec("enter", t); }
  void onTriggerStay(const TriggerEvent& t) override { rec("tstay", t); }
  void onTriggerExit(const TriggerEvent& t) override { rec("exit", t); }
  int count(const std::string& phase) const {
    int n = 0;
    for (const auto& e : events)
      if (e.rfind(phase + " ", 0) == 0) ++n;
    return n;
  }
  std::vector<std::string> events;
  std::vector<Contact> contacts;  // the begin events' payloads
  std::vector<double> beginTimes;

 private:
  template <class E>
  void rec(const char* phase, const E& e) {
    Object* o = e.otherObject.get();
    events.push_back(std::string(phase) + " " + (o ? o->name() : "?"));
    if constexpr (std::is_same_v<E, Contact>)
      if (std::string(phase) == "begin") {
        contacts.push_back(e);
        beginTimes.push_back(time::now());
      }
  }
};

/// Gives a sibling TerrainCollider its heights.
class TestTerrain : public Component, public HeightfieldSource {
 public:
  std::shared_ptr<const Heightfield> field;
  std::shared_ptr<const Heightfield> heightfield() const override { return field; }
};

class PhysicsFixture : public EngineFixture {
 protected:
  Engine& boot() {
    data_.write("scenes/A.json", R"({"objects": []})");
    Engine& e = start();
    registerPhysicsTypes(e.types());
    e.types().add<Recorder>("Recorder");
    e.types().add<TestTerrain>("TestTerrain");
    physics_ = e.addModule(std::make_unique<BulletPhysics>(e));
    e.loadFirstScene("A");
    return e;
  }
  /// Runs `n` frames of one physics step each.
  void steps(int n) { frames(n, 0.02); }

  Object* make(const std::string& name, Vec3 pos, Object* parent = nullptr) {
    Object* o = createObject(name);
    if (parent) o->setParent(parent, false);
    parent ? o->setLocalPosition(pos) : o->setPosition(pos);
    return o;
  }
  BoxCollider* addBox(Object* o, Vec3 size = Vec3(1)) {
    auto* c = o->addComponent<BoxCollider>();
    c->size = size;
    return c;
  }
  SphereCollider* addSphere(Object* o, float r) {
    auto* c = o->addComponent<SphereCollider>();
    c->radius = r;
    return c;
  }
  Rigidbody* addBody(Object* o, float mass = 1, bool kinematic = false) {
    auto* b = o->addComponent<Rigidbody>();
    b->mass = mass;
    b->isKinematic = kinematic;
    return b;
  }
  /// A static 40 x 1 x 40 box whose top is at y = 0.
  Object* ground(const std::string& name = "ground") {
    Object* g = make(name, Vec3(0, -0.5f, 0));
    addBox(g, Vec3(40, 1, 40));
    return g;
  }
  /// A dynamic unit box.
  Object* dynamicBox(const std::string& name, Vec3 pos, float mass = 1) {
    Object* o = make(name, pos);
    addBox(o);
    addBody(o, mass);
    return o;
  }

  BulletPhysics* physics_ = nullptr;
};

}  // namespace sf::test
