// The type registry: inherited fields and methods, properties, named enum values, and the errors
// for duplicate names and unregistered types.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene.h"
#include "platform/types.h"
#include "support/fixture.h"

using namespace sf;

namespace {

// Describes a small family of component types to the registry, then loads scenes that set their
// fields and checks the live component, the thrown error or the log. boot() starts the engine and
// registers Unit as an abstract base with Tank derived from it, so it has to run before the load
// helpers. Both helpers splice a piece of JSON into a scene with one Tank; load() hands back the
// component, loadError() the error text.
enum class Mode { Idle, Patrol, Attack = 7 };

class Unit : public Component {
 public:
  int hp = 10;
  float armour = 0;
  void Heal(int n) { hp += n; }
};

class Tank : public Unit {
 public:
  float speed = 1;
  float armour = 0;  // hides the base's field of the same name
  Mode mode = Mode::Idle;
  // Derived from hp, with no storage of its own: hp 10 reads as 1.0, and setting 0.5 gives
  // int(5.5), so hp 5.
  float health() const { return float(hp) / 10; }
  void setHealth(float h) { hp = int(h * 10 + 0.5f); }
};

class Drone : public Component {
 public:
  int x = 0;
};
class Stray : public Component {};

std::vector<std::string> fieldNames(const TypeInfo& t) {
  std::vector<std::string> out;
  for (const FieldInfo* f : t.allFields()) out.push_back(f->name);
  return out;
}

class Types : public test::EngineFixture {
 protected:
  Engine& boot() {
    Engine& e = start();
    // The derived type first: its base is found whenever it comes.
    e.types()
        .add<Tank>("Tank")
        .base<Unit>()
        .field("speed", &Tank::speed)
        .field("armour", &Tank::armour)
        .field("mode", &Tank::mode)
        .property("health", &Tank::health, &Tank::setHealth);
    e.types().abstract<Unit>("Unit").field("hp", &Unit::hp).field("armour", &Unit::armour).method("Heal", &Unit::Heal);
    // Attack is the third name but has the value 7, so names are paired with values and not with
    // positions.
    e.types().enumeration<Mode>("Mode", {{"idle", Mode::Idle}, {"patrol", Mode::Patrol}, {"attack", Mode::Attack}});
    return e;
  }
  Tank* load(const std::string& fields) {
    data_.write("scenes/A.json", R"({"objects": [{"name": "t", "components": [{"type": "Tank", "fields": )" + fields + "}]}]}");
    engine_->scenes().loadNow("A");
    return findObject("t")->getComponent<Tank>();
  }
  std::string loadError(const std::string& fields) {
    data_.write("scenes/B.json", R"({"objects": [{"name": "t", "components": [{"type": "Tank", "fields": )" + fields + "}]}]}");
    try {
      engine_->scenes().loadNow("B");
    } catch (const LoadError& e) {
      return e.what();
    }
    // Returned when no error came, so a test that searches for a message fails and prints this
    // word.
    return "loaded";
  }
};

TEST_F(Types, DerivedTypesInheritTheFieldsAndMethodsOfTheirBase) {
  boot();
  const TypeInfo& tank = *engine_->types().find("Tank");
  // Unit's armour gives way to Tank's, which keeps its own place after speed.
  EXPECT_EQ(fieldNames(tank), (std::vector<std::string>{"hp", "speed", "armour", "mode", "health"}))
      << "the base's fields first, a hidden one once";
  Tank* t = load(R"({"hp": 4, "speed": 2.5, "armour": 3})");
  EXPECT_EQ(t->hp, 4);
  EXPECT_EQ(t->speed, 2.5f);
  EXPECT_EQ(t->armour, 3) << "the derived field wins";
  EXPECT_EQ(static_cast<Unit*>(t)->armour, 0);
  t->object().sendMessage("Heal", 3);
  EXPECT_EQ(t->hp, 7);

  // The base itself is not something data can create.
  EXPECT_EQ(findObject("t")->addComponent("Unit"), nullptr);
  EXPECT_EQ(logCount("component type 'Unit' is an abstract base"), 1);
  data_.write("scenes/C.json", R"({"objects": [{"name": "u", "components": [{"type": "Unit"}]}]})");
  // Scene data that names the abstract type fails the load, while addComponent above logs and
  // returns null.
  EXPECT_THROW(engine_->scenes().loadNow("C"), LoadError);
}

TEST_F(Types, PropertiesGoThroughTheirAccessorsAndEnumsReadNamesOrNumbers) {
  boot();
  Tank* t = load(R"({"health": 0.5, "mode": "attack"})");
  EXPECT_EQ(t->hp, 5);
  EXPECT_EQ(t->mode, Mode::Attack);
  t = load(R"({"mode": 1})");
  EXPECT_EQ(t->mode, Mode::Patrol);

  const TypeInfo& tank = *engine_->types().find("Tank");
  Json j;
  // write goes from the component to JSON: the mode that was loaded as 1 comes out by name.
  tank.findField("mode")->write(*t, j, {});
  EXPECT_EQ(j, "patrol");
  tank.findField("health")->write(*t, j, {});
  // The second load made a fresh Tank with hp at its default 10, so health is 10 / 10.
  EXPECT_FLOAT_EQ(j.get<float>(), 1.0f);

  struct Case {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"({"mode": "charge"})", R"(field 'mode': expected one of "idle", "patrol", "attack" (Mode), got "charge")"},
      {R"({"health": "full"})", "field 'health': expected a number"},
      {R"({"hp": 3000000000})", "field 'hp': expected an integer from"},
  };
  // The last case is over 2147483647, the most a 32-bit int holds, and must be refused rather than
  // wrapped.
  for (const Case& c : cases) {
    std::string e = loadError(c.fields);
    EXPECT_NE(e.find(c.error), std::string::npos) << e;
  }
}

TEST_F(Types, ADuplicateNameOrTypeLogsAndTheFirstRegistrationStays) {
  Engine& e = boot();
  e.types().add<Drone>("Tank").field("x", &Drone::x);
  EXPECT_EQ(logCount("a second type registered under the name 'Tank'"), 1);
  EXPECT_EQ(e.types().find("Tank")->cppType, std::type_index(typeid(Tank)));
  EXPECT_EQ(e.types().find("Tank")->findField("x"), nullptr) << "the second description goes nowhere";
  EXPECT_EQ(e.types().find(typeid(Drone)), nullptr);

  e.types().add<Tank>("Panzer");
  EXPECT_EQ(logCount("type 'Tank' registered again as 'Panzer'"), 1);
  EXPECT_EQ(e.types().find("Panzer"), nullptr);

  // The same type under the same name again (a module registered twice) replaces it quietly.
  e.types().add<Tank>("Tank").base<Unit>().field("speed", &Tank::speed);
  // Still the two lines from the clashes above, so the repeat added none.
  EXPECT_EQ(logCount("type registry"), 2);
  // The new description has no armour, so Unit's is no longer hidden and comes before speed with
  // the base's fields.
  EXPECT_EQ(fieldNames(*e.types().find("Tank")), (std::vector<std::string>{"hp", "armour", "speed"}));

  // A component type nobody registered is refused, not registered under its C++ name.
  Tank* t = load("{}");
  EXPECT_EQ(t->object().addComponent<Stray>(), nullptr);
  EXPECT_EQ(logCount("object 't': addComponent of a type that is not registered"), 1);
  EXPECT_EQ(e.types().find(typeid(Stray)), nullptr);
  EXPECT_EQ(t->object().components().size(), 1u);
  // A registered type can still be added, so the refusal above was about registration alone.
  EXPECT_NE(t->object().addComponent<Tank>(), nullptr);
}

}  // namespace
