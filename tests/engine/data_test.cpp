// Scenes and templates as data: loading, copies, references, errors, scripts and the dump.
#include <string>

#include "engine/scene.h"
#include "engine/script.h"
#include "support/fixture.h"

using namespace sf;

namespace {

class Holder : public Component {
 public:
  float speed = 1;
  int count = 0;
  std::string label;
  Vec3 offset{};
  Ref<Object> target;
  Ref<Holder> peer;
  std::vector<Ref<Object>> list;
};

class LoadOnCreate : public Component {
 public:
  void onCreate() override { loadScene("B"); }
};

class DataTest : public test::EngineFixture {
 protected:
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
    e.types().add<LoadOnCreate>("LoadOnCreate");
    return e;
  }
};

TEST_F(DataTest, FieldsAndReferencesResolveInScenes) {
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
  EXPECT_EQ(h->peer.get(), findObject("b")->getComponent<Holder>());
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[0].get(), findObject("a"));
}

TEST_F(DataTest, TemplateCopiesAreNamedCloneAndReferencesPointIntoTheCopy) {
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

  Object* a = instantiate("ship", {0, 10, 0});
  Object* b = instantiate("ship", {0, 20, 0});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name(), "ship(Clone)");
  EXPECT_EQ(a->find("gun")->name(), "gun") << "only the root gets the suffix";
  EXPECT_EQ(a->getComponent<Holder>()->target.get(), a->find("gun/barrel"));
  EXPECT_EQ(b->getComponent<Holder>()->target.get(), b->find("gun/barrel"));
  EXPECT_EQ(b->getComponent<Holder>()->peer.get(), b->getComponent<Holder>());
  EXPECT_EQ(a->getComponent<Holder>()->speed, 1.0f) << "overrides of a placement stay with it";
  EXPECT_EQ(findAllWithTag("Enemy").size(), 3u);
}

TEST_F(DataTest, SceneLoadsTakeEffectAtTheEndOfTheFrameByNameAndIndex) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "inA"}]})");
  data_.write("scenes/B.json", R"({"objects": [{"name": "inB"}]})");
  boot().loadFirstScene("A");
  loadScene("B");
  EXPECT_NE(findObject("inA"), nullptr);
  frames(1);
  EXPECT_EQ(findObject("inA"), nullptr);
  EXPECT_NE(findObject("inB"), nullptr);
  EXPECT_EQ(sceneName(), "B");
  EXPECT_EQ(sceneBuildIndex(), 4);
  loadScene(3);
  frames(1);
  EXPECT_EQ(sceneName(), "A");
}

TEST_F(DataTest, ALoadFromACreationHookWaitsUntilTheNewSceneWasDrawnOnce) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "loader", "components": [{"type": "LoadOnCreate"}]}]})");
  data_.write("scenes/B.json", R"({"objects": [{"name": "inB"}]})");
  data_.write("scenes/startup.json", R"({"objects": []})");
  boot().loadFirstScene("0");
  loadScene("A");
  frames(1);
  EXPECT_EQ(sceneName(), "A") << "A's own request waits until A has been drawn";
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
  };
  data_.write("scenes/A.json", R"({"objects": [{"name": "keep"}]})");
  boot().loadFirstScene("A");
  for (const Case& c : cases) {
    data_.write("scenes/B.json", c.json);
    EXPECT_THROW(engine_->scenes().loadNow("B"), LoadError);
    try {
      engine_->scenes().loadNow("B");
    } catch (const LoadError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("B.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
    }
    // During play a bad scene is one log line and the game stays where it is.
    loadScene("B");
    frames(1);
    EXPECT_EQ(sceneName(), "A");
    EXPECT_NE(findObject("keep"), nullptr);
    EXPECT_EQ(findObject("x"), nullptr) << "nothing of the broken scene is left over";
  }
  EXPECT_EQ(instantiate("missing", {}), nullptr);
  EXPECT_EQ(logCount("missing.json: no such template"), 2);  // the scene case and this copy
  EXPECT_EQ(instantiate("../etc/passwd", {}), nullptr);
}

TEST_F(DataTest, ScriptErrorsNameTheLine) {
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
  };
  for (const Case& c : cases) {
    try {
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
  e.addModule(ScriptRunner::fromText(R"(
@0 timescale 0
@0.5s set "UI Root" Holder.offset [1, 2, 3]
@31 spawn ship 0 5 0 90
@40 destroy "UI Root"
)"));
  frames(30);
  EXPECT_EQ(findObject("UI Root")->getComponent<Holder>()->offset, Vec3(0)) << "0.5 s of run time not reached yet";
  frames(1);
  EXPECT_EQ(findObject("UI Root")->getComponent<Holder>()->offset, Vec3(1, 2, 3)) << "run time counts while the clock stands";
  frames(1);
  ASSERT_NE(findObject("ship(Clone)"), nullptr);
  EXPECT_NEAR(findObject("ship(Clone)")->eulerAngles().y, 90, 1e-3);
  frames(10);
  EXPECT_EQ(findObject("UI Root"), nullptr);
  EXPECT_EQ(e.clock().gameTime, 0.0);
}

TEST_F(DataTest, TheDumpHoldsTheDocumentedKeys) {
  data_.write("scenes/A.json", R"({"objects": [{"name": "p", "tag": "Player", "layer": "Player", "position": [1, 2, 3],
    "components": [{"type": "Holder", "enabled": false, "fields": {"target": "@p"}}]}]})");
  Engine& e = boot();
  e.types().addStatics("GlobalThing", [] { return Json{{"value", 7}}; });
  e.loadFirstScene("A");
  prefs::setInt("Sound", 0);
  frames(2);
  Json d = e.dump();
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
