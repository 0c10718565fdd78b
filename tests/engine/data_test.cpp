// Scenes and templates as data: loading, copies, references, errors, scripts and the dump.
#include <string>

#include "engine/scene.h"
#include "engine/script.h"
#include "support/fixture.h"

using namespace sf;

namespace {

// One field for each kind of value the loader has to convert: number, whole number, text, vector,
// reference to an object, reference to a component, and a list of references.
class Holder : public Component {
 public:
  // Tests rely on this default: a speed of 1 in a copy shows that no override has reached it.
  float speed = 1;
  int count = 0;
  std::string label;
  Vec3 offset{};
  Ref<Object> target;
  // Written in the data as an object's path, like `target`, but resolved to the Holder on that
  // object.
  Ref<Holder> peer;
  std::vector<Ref<Object>> list;
};

// Stands for a renderer: a component with a `material` field, which template variants rename.
class Paint : public Component {
 public:
  std::string material;
  // Lets the placement tests check from which root a reference in an added component is resolved.
  Ref<Object> target;
};

class LoadOnCreate : public Component {
 public:
  // Asks for another scene while its own is still being created, the case in which the load has to
  // be held back.
  void onCreate() override { loadScene("B"); }
};

class DataTest : public test::EngineFixture {
 protected:
  // Starts the engine and registers the component types, so it has to run before the first scene
  // that names them is loaded. The strings are the names used in the JSON; a field left out here
  // would be refused as unknown there.
  Engine& boot() {
    Engine& e = start();
    e.types()
        .add<Holder>("Holder")
        .field("speed", &Holder::speed)
        .field("count", &Holder::count)
        .field("label", &Holder::label)
        .field("offset", &Holder::offset)
        .field("target", &Holder::target)
        .field("peer", &Holder::peer)
        .field("list", &Holder::list);
    e.types().add<Paint>("Paint").field("material", &Paint::material).field("target", &Paint::target);
    e.types().add<LoadOnCreate>("LoadOnCreate");
    return e;
  }
  /// The lines of the error of loading scene B.
  std::vector<std::string> errorsOfB() {
    // Uses loadNow, which throws on the spot, where loadScene waits for the end of the frame and
    // only logs. The exception carries one entry per fault.
    try {
      engine_->scenes().loadNow("B");
    } catch (const LoadError& e) {
      return e.lines();
    }
    // Reached only if the scene loaded without an error. The failure is recorded here and the
    // empty list lets the caller go on to its own checks.
    ADD_FAILURE() << "B loaded";
    return {};
  }
};

TEST_F(DataTest, FieldsAndReferencesResolveInScenes) {
  // Object a refers to b and b/c, which come later in the file, so references can be resolved only
  // once all objects exist. In a scene their paths start at the top level.
  data_.write("scenes/A.json", R"({"objects": [
    {"name": "a", "components": [{"type": "Holder", "fields": {"speed": 2.5, "count": 3, "label": "x",
       "offset": [1, 2, 3], "target": "@b/c", "peer": "@b", "list": ["@a", "@b/c"]}}]},
    {"name": "b", "components": [{"type": "Holder"}], "children": [{"name": "c"}]}]})");
  boot().loadFirstScene("A");
  auto* h = findObject("a")->getComponent<Holder>();
  EXPECT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->count, 3);
  EXPECT_EQ(h->label, "x");
  EXPECT_EQ(h->offset, Vec3(1, 2, 3));
  EXPECT_EQ(h->target.get(), findObject("b/c"));
  // The path names the object b; the field's type makes the loader take the Holder on it.
  EXPECT_EQ(h->peer.get(), findObject("b")->getComponent<Holder>());
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[0].get(), findObject("a"));
}

TEST_F(DataTest, TemplateCopiesAreNamedCloneAndReferencesPointIntoTheCopy) {
  // Inside a template, paths start at the template's root: `@gun/barrel` is a child of the ship
  // and `@.` is the root itself.
  data_.write("templates/ship.json", R"({"root": {"name": "ship", "tag": "Enemy",
    "components": [{"type": "Holder", "fields": {"target": "@gun/barrel", "peer": "@."}}],
    "children": [{"name": "gun", "children": [{"name": "barrel"}]}]}})");
  data_.write("scenes/A.json", R"({"objects": [{"template": "ship", "name": "Placed", "position": [5, 0, 0],
    "set": {".": {"Holder": {"speed": 9}}}}]})");
  boot().loadFirstScene("A");
  Object* placed = findObject("Placed");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->getComponent<Holder>()->speed, 9.0f);
  EXPECT_EQ(placed->position(), Vec3(5, 0, 0));

  // Two copies, because a reference that wrongly pointed into the template or into the first copy
  // could go unnoticed with just one.
  Object* a = instantiate("ship", {0, 10, 0});
  Object* b = instantiate("ship", {0, 20, 0});
  ASSERT_TRUE(a && b);
  // A copy made at run time gets the suffix, while the placed one above keeps the name its scene
  // gave it.
  EXPECT_EQ(a->name(), "ship(Clone)");
  EXPECT_EQ(a->find("gun")->name(), "gun") << "only the root gets the suffix";
  EXPECT_EQ(a->getComponent<Holder>()->target.get(), a->find("gun/barrel"));
  EXPECT_EQ(b->getComponent<Holder>()->target.get(), b->find("gun/barrel"));
  EXPECT_EQ(b->getComponent<Holder>()->peer.get(), b->getComponent<Holder>());
  EXPECT_EQ(a->getComponent<Holder>()->speed, 1.0f) << "overrides of a placement stay with it";
  // The placed ship and the two copies; the tag comes from the template each time.
  EXPECT_EQ(findAllWithTag("Enemy").size(), 3u);
}

TEST_F(DataTest, PlacementsAddComponentsChildrenLayerAndInterpolation) {
  // The template sets a layer, a position and a child of its own, so that the test can tell what a
  // placement replaces, what it leaves alone and what it adds.
  data_.write("templates/ship.json", R"({"root": {"name": "ship", "layer": "Enemy", "position": [0, 2, 0],
    "components": [{"type": "Holder", "fields": {"target": "@gun"}}], "children": [{"name": "gun"}]}})");
  // Inside a template, what a placement adds resolves from that template's root.
  data_.write("templates/fleet.json", R"({"root": {"name": "fleet", "children": [{"name": "flag"},
    {"template": "ship", "name": "lead", "components": [{"type": "Paint", "fields": {"target": "@flag"}}]}]}})");
  data_.write("scenes/A.json", R"({"objects": [
    {"template": "ship", "name": "Placed", "tag": "Enemy", "layer": "Player", "interpolate": true,
     "euler": [0, 90, 0], "active": false,
     "components": [{"type": "Paint", "enabled": false, "fields": {"material": "red", "target": "@Placed/light"}}],
     "children": [{"name": "light", "position": [1, 0, 0]}, {"template": "ship", "name": "escort"}]},
    {"template": "fleet"}]})");
  boot().loadFirstScene("A");
  frames(1);
  Object* placed = nullptr;
  // Goes through all objects of the world by name, since Placed is inactive from the start.
  for (Object* o : engine_->world().allObjects())
    if (o->name() == "Placed") placed = o;  // inactive, so finds skip it
  ASSERT_NE(placed, nullptr);
  EXPECT_FALSE(placed->activeSelf());
  EXPECT_EQ(placed->tag(), "Enemy");
  EXPECT_EQ(layerName(placed->layer()), "Player") << "the placement's layer wins over the template's";
  {  // drawn halfway between two step poses
    World& w = engine_->world();
    // Two recorded poses are needed to draw between them: the first at x = 0, the second after the
    // move to x = 10, so a factor of 0.5 gives 5.
    w.recordStepPoses();
    placed->setLocalPosition({10, 2, 0});
    w.recordStepPoses();
    w.applyRenderPoses(0.5f);
    EXPECT_NEAR(placed->localPosition().x, 5, 1e-4) << "interpolated";
    // Puts the real pose back after the drawn one. The line after it then undoes the test's own
    // move, because the check below expects the template's (0, 2, 0).
    w.restorePoses();
    placed->setLocalPosition({0, 2, 0});
  }
  EXPECT_EQ(placed->localPosition(), Vec3(0, 2, 0)) << "the template root's own position stays where none is given";
  EXPECT_NEAR(placed->localEulerAngles().y, 90, 1e-3);
  ASSERT_EQ(placed->components().size(), 2u);
  EXPECT_EQ(placed->components()[0]->typeName(), "Holder") << "the template's components come first";
  auto* paint = placed->getComponent<Paint>();
  ASSERT_NE(paint, nullptr);
  EXPECT_FALSE(paint->enabled());
  EXPECT_EQ(paint->material, "red");
  EXPECT_EQ(paint->target.get(), placed->find("light")) << "absolute in a scene";
  // gun from the template comes first, then light and escort in the order the placement lists
  // them.
  ASSERT_EQ(placed->childCount(), 3);
  EXPECT_EQ(placed->child(1)->name(), "light");
  EXPECT_EQ(placed->child(2)->name(), "escort");
  // Both Placed and its escort have a child called gun. The escort's reference must find its own,
  // since it is resolved from the inner template's root.
  EXPECT_EQ(placed->child(2)->getComponent<Holder>()->target.get(), placed->find("escort/gun"));

  Object* fleet = findObject("fleet");
  ASSERT_NE(fleet, nullptr);
  EXPECT_EQ(fleet->find("lead")->getComponent<Paint>()->target.get(), fleet->find("flag"));
  // The copy is made while the placed fleet still exists, so a reference resolved by name across
  // the world could land on the wrong flag.
  Object* copy = instantiate("fleet", {});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->find("lead")->getComponent<Paint>()->target.get(), copy->find("flag")) << "and in a copy, its own flag";
}

TEST_F(DataTest, TemplatesNameABaseAndOverrideItsMaterialsAndFields) {
  // Root and turret share the material green while tracks has metal, which shows whether a
  // variant's renaming reaches all parts and leaves other materials alone.
  data_.write("templates/tank.json", R"({"root": {"name": "tank", "components": [{"type": "Paint",
      "fields": {"material": "green", "target": "@turret"}}, {"type": "Holder", "fields": {"label": "base", "speed": 2}}],
    "children": [{"name": "turret", "components": [{"type": "Paint", "fields": {"material": "green"}},
                                                   {"type": "Holder", "fields": {"speed": 3}}]},
                 {"name": "tracks", "components": [{"type": "Paint", "fields": {"material": "metal"}}]}]}})");
  // Has no root of its own: it takes the base's tree, renames green to desert in all of it, and
  // changes two fields of the turret. `@tracks` is again a path from the template's root.
  data_.write("templates/tank_desert.json", R"({"base": "tank", "materials": {"green": "desert"},
    "tag": "Enemy", "set": {"turret": {"Holder": {"speed": 5, "target": "@tracks"}}}})");
  // A variant of a variant, which also adds a part.
  data_.write("templates/tank_snow.json", R"({"base": "tank_desert", "materials": {"desert": "snow", "metal": "ice"},
    "children": [{"name": "plough", "components": [{"type": "Paint", "fields": {"material": "desert"}}]}]})");
  data_.write("scenes/A.json", R"({"objects": [{"template": "tank_desert", "name": "T1", "position": [4, 0, 0],
    "set": {".": {"Holder": {"label": "placed"}}}}]})");
  boot().loadFirstScene("A");

  // A path that does not exist gives a text that matches no material, so the check fails with a
  // readable message. An object that is found must have a Paint, as its pointer is used unchecked.
  auto paintAt = [](Object* root, const char* path) {
    Object* o = std::string_view(path) == "." ? root : root->find(path);
    return o ? o->getComponent<Paint>()->material : std::string("(missing)");
  };
  Object* t1 = findObject("T1");
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->tag(), "Enemy");
  EXPECT_EQ(t1->position(), Vec3(4, 0, 0));
  EXPECT_EQ(t1->getComponent<Holder>()->label, "placed");
  EXPECT_EQ(t1->getComponent<Holder>()->speed, 2.0f) << "fields the variant leaves alone come from the base";
  EXPECT_EQ(t1->getComponent<Paint>()->target.get(), t1->find("turret")) << "the base's references point into the copy";
  EXPECT_EQ(t1->find("turret")->getComponent<Holder>()->speed, 5.0f);
  // The base turret has no target at all; the reference added by the variant still ends in this
  // copy.
  EXPECT_EQ(t1->find("turret")->getComponent<Holder>()->target.get(), t1->find("tracks"));

  // Renamings apply one level after the other. For tank_snow the root goes from green to desert in
  // tank_desert and from desert to snow in its own step, while tracks goes straight from metal to
  // ice.
  struct Case {
    const char* tmpl;
    const char* name;
    const char* root;
    const char* turret;
    const char* tracks;
  } cases[] = {
      {"tank", "tank(Clone)", "green", "green", "metal"},
      {"tank_desert", "tank_desert(Clone)", "desert", "desert", "metal"},
      {"tank_snow", "tank_snow(Clone)", "snow", "snow", "ice"},
  };
  for (const Case& c : cases) {
    Object* copy = instantiate(c.tmpl, {});
    ASSERT_NE(copy, nullptr) << c.tmpl;
    EXPECT_EQ(copy->name(), c.name);
    EXPECT_EQ(paintAt(copy, "."), c.root) << c.tmpl;
    EXPECT_EQ(paintAt(copy, "turret"), c.turret) << c.tmpl;
    EXPECT_EQ(paintAt(copy, "tracks"), c.tracks) << c.tmpl;
  }
  Object* snow = findObject("tank_snow(Clone)");
  // The plough is written with desert, a material the same file renames to snow. It keeps desert,
  // so the renaming covers what comes from the base and not the parts added beside it.
  EXPECT_EQ(paintAt(snow, "plough"), "desert") << "what the variant adds is taken as written";
  EXPECT_EQ(snow->find("turret")->getComponent<Holder>()->speed, 5.0f) << "overrides of the base variant carry over";
  // The plain tank was copied from the same base, after the variants' values were known from T1,
  // and still has its own speed of 3.
  EXPECT_EQ(findObject("tank(Clone)")->find("turret")->getComponent<Holder>()->speed, 3.0f);
}

TEST_F(DataTest, BrokenVariantsAreErrorsNamingTheirFile) {
  // v1 to v8 are faults in the base, the renaming, the overrides or the keys. v2 and v9 contain
  // themselves, so loading them must stop at a depth limit instead of recursing without end.
  struct Case {
    const char* name;
    const char* text;
    const char* expect;
  } cases[] = {
      {"v1", R"({"base": "nothing"})", "v1.json: object 'v1': "},
      {"v2", R"({"base": "v2"})", "v2.json: object 'v2': nesting too deep"},
      {"v3", R"({"base": "tank", "root": {}})", "v3.json: a template must be an object with a \"root\" object or a \"base\""},
      {"v4", R"({"base": 3})", "v4.json: \"base\" must be a template name"},
      {"v5", R"({"base": "tank", "materials": {"green": 4}})", "v5.json: object 'v5', field 'materials': expected an object"},
      {"v6", R"({"base": "tank", "materials": {"gren": "red"}})", "v6.json: object 'v6', field 'materials': no material 'gren'"},
      {"v7", R"({"base": "tank", "set": {"turret": {"Paint": {"colour": 1}}}})",
       "v7.json: object 'v7', set 'turret', component 'Paint', field 'colour': no such field"},
      {"v8", R"({"root": {"name": "v8"}, "base2": 1})", "v8.json: unknown key 'base2'"},
      // Placed twice in itself: one error, not a doubling at every level.
      {"v9", R"({"root": {"name": "v9", "children": [{"template": "v9"}, {"template": "v9"}]}})",
       "v9.json: object 'v9"},
  };
  data_.write("templates/tank.json", R"({"root": {"name": "tank", "components": [{"type": "Paint", "fields": {"material": "green"}}],
    "children": [{"name": "turret", "components": [{"type": "Paint"}]}]}})");
  data_.write("scenes/A.json", R"({"objects": [{"name": "keep"}]})");
  boot().loadFirstScene("A");
  for (const Case& c : cases) {
    // Written after the engine has started and just before use, so templates have to be read when
    // they are asked for and not collected at start-up.
    data_.write(std::string("templates/") + c.name + ".json", c.text);
    EXPECT_EQ(instantiate(c.name, {}), nullptr) << c.text;
    // Exactly one matching line. For v9, which places itself twice, each level would otherwise
    // double the number of messages.
    EXPECT_EQ(logCount(c.expect), 1) << c.text;
  }
  // In the v1 case the missing base is also named by its own file, so a reader learns which
  // template was not found.
  EXPECT_EQ(logCount("nothing.json: no such template"), 1);
  // Several broken variants have named tank as their base by now; none of them may have altered
  // it.
  EXPECT_EQ(instantiate("tank", {})->getComponent<Paint>()->material, "green") << "the base is untouched";
  EXPECT_NE(findObject("keep"), nullptr);
}

TEST_F(DataTest, OneLoadReportsEveryErrorOfTheFileUpToTwenty) {
  // The fault sits in the template and not in the scene, which places the ship twice below. It
  // must be reported under the template's file, and once.
  data_.write("templates/ship.json", R"({"root": {"name": "ship", "colour": "red"}})");
  data_.write("scenes/A.json", R"({"objects": [{"name": "keep"}]})");
  data_.write("scenes/B.json", R"({"objects": [
    {"name": "a", "postion": [1, 2, 3]},
    {"name": "b", "components": [{"type": "Nope"}, {"type": "Holder", "fields": {"speed": "fast", "count": 2.5}}]},
    {"name": "c", "children": [{"name": "d", "tag": 7, "active": "yes"}]},
    {"template": "ship", "name": "s1"},
    {"template": "ship", "name": "s2"},
    {"name": "x"}]})");
  boot().loadFirstScene("A");
  std::vector<std::string> lines = errorsOfB();
  const std::string b = (data_.path() / "scenes/B.json").string(), ship = (data_.path() / "templates/ship.json").string();
  // The order is part of the check. Unknown keys, types and bad object fields come first, and the
  // values of component fields after them. For b, count is listed before speed although the file
  // has speed first.
  std::vector<std::string> expected = {
      b + ": object 'a': unknown key 'postion'",
      b + ": object 'b', component 'Nope': unknown component type",
      b + ": object 'c/d', field 'tag': expected a string",
      b + ": object 'c/d', field 'active': expected true or false",
      ship + ": object 'ship': unknown key 'colour'",  // once, though placed twice
      b + ": object 'b', component 'Holder', field 'count': expected an integer from -2147483648 to 2147483647, got 2.5",
      b + ": object 'b', component 'Holder', field 'speed': expected a number, got \"fast\"",
  };
  EXPECT_EQ(lines, expected);

  // At run time each is a log line, and the scene stays with nothing of B left over.
  loadScene("B");
  // loadScene only makes a request. It is carried out at the end of this frame, and that is when
  // the errors are logged.
  frames(1);
  EXPECT_EQ(logCount("unknown key 'postion'"), 1);
  EXPECT_EQ(logCount("unknown key 'colour'"), 1);
  EXPECT_EQ(sceneName(), "A");
  EXPECT_NE(findObject("keep"), nullptr);
  // Just `keep` from scene A. The good objects of B, such as x, must not have been left behind by
  // the failed load.
  EXPECT_EQ(engine_->world().allObjects().size(), 1u) << "nothing of B is left over";

  // A file with many faults stops listing them at 20.
  std::string many = R"({"objects": [)";
  // Names run from o0 to o29, each object with one misspelt key, which makes 30 faults in file
  // order.
  for (int i = 0; i < 30; ++i) many += std::string(i ? ", " : "") + R"({"name": "o)" + std::to_string(i) + R"(", "postion": 1})";
  data_.write("scenes/B.json", many + "]}");
  lines = errorsOfB();
  // The 20 faults of o0 to o19 and a closing line that says there are more.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[19], b + ": object 'o19': unknown key 'postion'");
  EXPECT_EQ(lines[20], b + ": more than 20 errors, the rest not shown");
}

TEST_F(DataTest, SceneLoadsTakeEffectAtTheEndOfTheFrameByNameAndIndex) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "inA"}]})");
  data_.write("scenes/B.json", R"({"objects": [{"name": "inB"}]})");
  boot().loadFirstScene("A");
  loadScene("B");
  // The request alone changes nothing: the rest of the current frame still sees the objects of A.
  EXPECT_NE(findObject("inA"), nullptr);
  frames(1);
  EXPECT_EQ(findObject("inA"), nullptr);
  EXPECT_NE(findObject("inB"), nullptr);
  EXPECT_EQ(sceneName(), "B");
  // No build list is written in this test, so the indexes are those of the fixture's list, with A
  // at 3 and B at 4.
  EXPECT_EQ(sceneBuildIndex(), 4);
  loadScene(3);
  frames(1);
  EXPECT_EQ(sceneName(), "A");
}

TEST_F(DataTest, ALoadFromACreationHookWaitsUntilTheNewSceneWasDrawnOnce) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "loader", "components": [{"type": "LoadOnCreate"}]}]})");
  data_.write("scenes/B.json", R"({"objects": [{"name": "inB"}]})");
  data_.write("scenes/startup.json", R"({"objects": []})");
  // Begins in an empty scene chosen by its index, so that A, with the component under test, is
  // entered through a load during play.
  boot().loadFirstScene("0");
  loadScene("A");
  // A is created at the end of this frame, and its component asks for B right then. Following that
  // request at once would replace A before it had been seen.
  frames(1);
  EXPECT_EQ(sceneName(), "A") << "A's own request waits until A has been drawn";
  // A gets this one frame to be drawn in; the waiting request takes effect at its end.
  frames(1);
  EXPECT_EQ(sceneName(), "B");
}

TEST_F(DataTest, BadDataGivesOneLineNamingFileAndPlaceAndKeepsTheScene) {
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})", "object 'x', component 'Nope': unknown component type"},
      {R"({"objects": [{"name": "x", "components": [{"type": "Holder", "fields": {"speed": "fast"}}]}]})",
       "object 'x', component 'Holder', field 'speed': expected a number, got \"fast\""},
      {R"({"objects": [{"name": "x", "children": [{"name": "y", "components": [{"type": "Holder", "fields": {"target": "@nowhere"}}]}]}]})",
       "object 'x/y', component 'Holder', field 'target': no object at 'nowhere'"},
      {R"({"objects": [{"name": "x", "components": [{"type": "Holder", "fields": {"wings": 2}}]}]})",
       "field 'wings': no such field"},
      {R"({"objects": [{"template": "missing"}]})", "missing.json: no such template"},
      {R"({"objects": [ {"name": "x",, } ]})", "parse error at line 1"},
      {R"({"objects": [{"name": "x", "postion": [1, 2, 3]}]})", "object 'x': unknown key 'postion'"},
      {R"({"objects": [{"name": "x", "components": [{"type": "Holder", "field": {"speed": 2}}]}]})",
       "object 'x', component 'Holder': unknown key 'field'"},
      {R"({"objects": [{"name": "x", "set": {".": {"Holder": {"speed": 2}}}}]})", "object 'x': unknown key 'set'"},
      {R"({"objects": [{"template": "ship", "name": "x", "tag": 5}]})", "object 'x', field 'tag': expected a string"},
      {R"({"objects": [{"template": "ship", "name": "x", "materials": {"red": "blue"}}]})",
       "object 'x', field 'materials': no material 'red' in the template"},
      {R"({"objects": [{"template": "ship", "name": "x", "set": {"gun": {"Holder": {"speed": 2}}}}]})",
       "object 'x', set 'gun', component 'Holder': not on that object"},
      {R"({"objects": [], "lights": []})", "B.json: unknown key 'lights'"},
  };
  // A sound template with a Holder on the root and none on gun, so the errors of the cases that
  // place it come from the placement itself.
  data_.write("templates/ship.json", R"({"root": {"name": "ship", "components": [{"type": "Holder"}],
    "children": [{"name": "gun"}]}})");
  data_.write("scenes/A.json", R"({"objects": [{"name": "keep"}]})");
  boot().loadFirstScene("A");
  for (const Case& c : cases) {
    data_.write("scenes/B.json", c.json);
    // Loaded twice per case: here for the type of the exception, and below to look at its text.
    EXPECT_THROW(engine_->scenes().loadNow("B"), LoadError);
    try {
      engine_->scenes().loadNow("B");
    } catch (const LoadError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("B.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
      // Each case has a single fault, so the combined message has no line break.
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
    }
    // During play a bad scene is one log line and the game stays where it is.
    loadScene("B");
    // Carries out the load requested just above. The broken file must not end the game or replace
    // the scene.
    frames(1);
    EXPECT_EQ(sceneName(), "A");
    EXPECT_NE(findObject("keep"), nullptr);
    EXPECT_EQ(findObject("x"), nullptr) << "nothing of the broken scene is left over";
  }
  EXPECT_EQ(instantiate("missing", {}), nullptr);
  // The direct loads throw and leave no line in the log, so the two are the scene requested
  // through loadScene in the loop and the copy on the line before.
  EXPECT_EQ(logCount("missing.json: no such template"), 2);  // the scene case and this copy
  // A name with folder parts gives no object, like a template that does not exist.
  EXPECT_EQ(instantiate("../etc/passwd", {}), nullptr);
}

TEST_F(DataTest, ScriptErrorsNameTheLine) {
  // Has to come before any script is parsed: fromText checks the command names and their arguments
  // while reading, so without this even good commands would be unknown.
  registerCoreCommands();
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"@0 fly away\n", "s.txt:1: unknown command 'fly'"},
      {"# comment\n\nsend Player\n", "s.txt:3: expected '@<frame>'"},
      {"@x quit\n", "s.txt:1: bad time"},
      {"@1.5 quit\n", "s.txt:1: bad time"},
      {"@5 \n", "s.txt:1: missing command after '@5'"},
      {"@5\t \r\n", "s.txt:1: missing command after '@5'"},
      {"@5\n", "s.txt:1: missing command after '@5'"},
      {"@2s timescale fast\n", "s.txt:1: expected a time scale"},
      {"@0 set Player Speed 3\n", "s.txt:1: expected <Component>.<field>"},
      {"@0 set Player A.b {oops\n", "s.txt:1: not a JSON value"},
      {"@0 spawn ship 1 2\n", "s.txt:1: usage: spawn"},
      {"@0 place ship 1 2\n", "s.txt:1: usage: place"},
      {"@0 place ship 1 up 2\n", "s.txt:1: expected y"},
  };
  for (const Case& c : cases) {
    try {
      // Only parses the text. No frame is run, so each of these errors has to show up before a
      // script starts.
      ScriptRunner::fromText(c.text, "s.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
}

TEST_F(DataTest, ScriptCommandsDriveTheRunOnRunTime) {
  registerCoreCommands();
  data_.write("scenes/A.json", R"({"objects": [{"name": "UI Root", "components": [{"type": "Holder"}]}]})");
  data_.write("templates/ship.json", R"({"root": {"name": "ship"}})");
  Engine& e = boot();
  e.loadFirstScene("A");
  // The clock is stopped from frame 0 on. At 60 frames a second, `@0.5s` is frame 30, followed by
  // commands at frames 31, 32 and 40; none of them would come if scripts waited for game time.
  e.addModule(ScriptRunner::fromText(R"(
@0 timescale 0
@0.5s set "UI Root" Holder.offset [1, 2, 3]
@31 spawn ship 0 5 0 90
@32 place ship(Clone) 4 6 8 180
@40 destroy "UI Root"
)"));
  // Runs frames 0 to 29, one short of the `set` line. Each of the single frames that follow then
  // runs one command of the script.
  frames(30);
  EXPECT_EQ(findObject("UI Root")->getComponent<Holder>()->offset, Vec3(0)) << "0.5 s of run time not reached yet";
  frames(1);
  EXPECT_EQ(findObject("UI Root")->getComponent<Holder>()->offset, Vec3(1, 2, 3)) << "run time counts while the clock stands";
  frames(1);
  ASSERT_NE(findObject("ship(Clone)"), nullptr);
  EXPECT_NEAR(findObject("ship(Clone)")->eulerAngles().y, 90, 1e-3);
  frames(1);
  EXPECT_EQ(findObject("ship(Clone)")->position(), Vec3(4, 6, 8));
  EXPECT_NEAR(findObject("ship(Clone)")->eulerAngles().y, 180, 1e-3);
  // Frames 33 to 41, which include the `destroy` at frame 40.
  frames(9);
  EXPECT_EQ(findObject("UI Root"), nullptr);
  // More than 40 frames have run, yet game time has not moved, because the scale was 0 from the
  // first one.
  EXPECT_EQ(e.clock().gameTime, 0.0);
}

TEST_F(DataTest, TheDumpHoldsTheDocumentedKeys) {
  // The component is disabled and refers to its own object, to show that the dump lists disabled
  // components too and writes a reference in the same `@path` form the data uses.
  data_.write("scenes/A.json", R"({"objects": [{"name": "p", "tag": "Player", "layer": "Player", "position": [1, 2, 3],
    "components": [{"type": "Holder", "enabled": false, "fields": {"target": "@p"}}]}]})");
  Engine& e = boot();
  // Registers a function that supplies the values, which appear in the dump under `statics` by
  // this name.
  e.types().addStatics("GlobalThing", [] { return Json{{"value", 7}}; });
  e.loadFirstScene("A");
  prefs::setInt("Sound", 0);
  frames(2);
  Json d = e.dump();
  // The keys other programs and the tests may count on. Some are looked at more closely below; the
  // others only have to be there.
  for (const char* k : {"frame", "time", "timeScale", "scene", "statics", "prefs", "objects", "log"})
    EXPECT_TRUE(d.contains(k)) << k;
  EXPECT_EQ(d["frame"], 2);
  EXPECT_EQ(d["scene"], "A");
  EXPECT_EQ(d["statics"]["GlobalThing"]["value"], 7);
  EXPECT_EQ(d["prefs"]["Sound"], 0);
  const Json& o = d["objects"][0];
  EXPECT_EQ(o["path"], "p");
  EXPECT_EQ(o["tag"], "Player");
  EXPECT_EQ(o["layer"], "Player");
  EXPECT_EQ(o["position"], Json({1.0, 2.0, 3.0}));
  EXPECT_EQ(o["components"][0]["type"], "Holder");
  EXPECT_EQ(o["components"][0]["enabled"], false);
  EXPECT_EQ(o["components"][0]["fields"]["target"], "@p");
}

}  // namespace
