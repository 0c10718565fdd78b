// The engine at campaign scale: what 400 armed enemies add to the engine work of a live mission
// frame (apart from game code, physics and GL), screen markers through the main camera, finds among
// 10,000 objects, copies made and destroyed among 30,000, and the unload of a 32,000-object scene.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "game/state/GlobalEngine.h"
#include "game/state/GlobalGameState.h"
#include "game/ui/AllGUI.h"
#include "platform/gui.h"
#include "platform/render.h"
#include "tests/support/game_world.h"
#include "tests/support/worlds.h"

using namespace sf;

namespace {

constexpr double kDt = 1.0 / 60;

int moduleIndex(Engine& e, const char* name) {
  for (size_t i = 0; i < e.modules().size(); ++i)
    if (std::string(e.modules()[i]->moduleName()) == name) return int(i);
  return -1;
}

// The Sea mission with `models` enemy models spread over its water, run a few frames so that
// every start has run.
std::unique_ptr<Engine> seaWithModels(int models, bool render = true) {
  // The software rasteriser draws in the calling thread: its work then stays inside the video
  // module's calls instead of running on the same core during the engine's own phases.
  setenv("LP_NUM_THREADS", "0", 1);
  auto e = test::realGame(render);
  e->loadFirstScene("Sea");
  test::placeEnemyModels(models, {0, 0, 150}, 20);
  for (int i = 0; i < 5; ++i) e->runFrame(kDt);
  return e;
}

bool isRenderItem(Component* c) { return dynamic_cast<detail::RenderItem*>(c) != nullptr; }

// A live mission frame (mission 1, START MISSION pressed, the clock running, offscreen renderer on)
// with Arg armed enemies added from the campaign's own templates, their AI on and within reach of
// the player; Arg 0 is the same mission without them, so what they add is the difference. The
// player cannot be shot down here, so the mission goes on for as long as the benchmark runs.
void BM_LiveFrameWithArmedEnemies(benchmark::State& st) {
  setenv("LP_NUM_THREADS", "0", 1);
  auto e = test::realGame(true);
  GlobalEngine::currentScene = 1;
  e->loadFirstScene("Loading");
  for (int i = 0; i < 600; ++i) {
    e->runFrame(kDt);
    Object* root = findObject("UI Root");
    AllGUI* g = root ? root->getComponent<AllGUI>() : nullptr;
    Object* panel = g ? g->objpanel.get() : nullptr;
    if (panel && panel->activeInHierarchy())
      if (auto* start = panel->getComponentInChildren<UiButton>()) start->click();
    if (g && time::scale() > 0 && findObject("Player")) break;
  }
  Object* player = findObject("Player");
  if (!player || time::scale() <= 0) {
    st.SkipWithError("mission 1 never took off");
    return;
  }
  const char* kinds[] = {"enemy_soldier", "enemy_tank", "enemy_truck", "enemy_aa_gun", "enemy_turret", "enemy_helicopter",
                         "enemy_drone"};
  const int n = int(st.range(0));
  const Vec3 centre = player->position() + Vec3(0, -player->position().y, 250);
  for (int i = 0; i < n; ++i) {
    const Vec3 at = centre + Vec3(float(i % 20 - 10) * 15, 0, float(i / 20 - 10) * 15);
    instantiate(kinds[i % 7], at);
  }
  auto keepFlying = [] { GlobalGameState::myhealth = 1e6f; };
  for (int i = 0; i < 120; ++i) keepFlying(), e->runFrame(kDt);
  FrameProfile& p = e->profile();
  int physics = moduleIndex(*e, "physics"), video = moduleIndex(*e, "video");
  double total = 0, game = 0, phys = 0, gl = 0, gather = 0;
  std::vector<Component*> items;
  for (auto _ : st) {
    keepFlying();
    p.on = true;
    p.enter(FrameProfile::kEngine);
    p.reset();
    auto t0 = std::chrono::steady_clock::now();
    e->runFrame(kDt);
    auto t1 = std::chrono::steady_clock::now();
    p.enter(FrameProfile::kEngine);
    p.on = false;
    // The renderer's one scene query runs inside the video module: time the same query apart so
    // it counts as engine work, not GL.
    auto g0 = std::chrono::steady_clock::now();
    items = detail::allComponentsOfType(&isRenderItem);
    benchmark::DoNotOptimize(items.data());
    auto g1 = std::chrono::steady_clock::now();
    total += std::chrono::duration<double>(t1 - t0).count();
    gather += std::chrono::duration<double>(g1 - g0).count();
    game += p.seconds[FrameProfile::kGame];
    if (physics >= 0) phys += p.moduleSeconds(size_t(physics));
    if (video >= 0) gl += p.moduleSeconds(size_t(video));
  }
  double iters = double(st.iterations());
  st.counters["objects"] = double(e->world().objectCount());
  st.counters["enemies"] = double(findAllWithTag("Enemy").size() + findAllWithTag("AirEnemy").size());
  st.counters["frame_ms"] = total / iters * 1e3;
  st.counters["game_ms"] = game / iters * 1e3;
  st.counters["physics_ms"] = phys / iters * 1e3;
  st.counters["video_ms"] = gl / iters * 1e3;
  st.counters["engine_ms"] = (total - game - phys - gl + gather) / iters * 1e3;
}
BENCHMARK(BM_LiveFrameWithArmedEnemies)->Arg(0)->Arg(400)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_200WorldToScreenMarkers(benchmark::State& st) {
  auto e = seaWithModels(400);
  std::vector<Object*> models;
  for (Object* o : e->world().allObjects())
    if (o->name().rfind("model_", 0) == 0 && !o->parent()) models.push_back(o);
  models.resize(std::min<size_t>(models.size(), 200));
  float sum = 0;
  for (auto _ : st)
    for (Object* o : models)
      if (auto s = gui::worldToScreen(o->position())) sum += s->x;
  benchmark::DoNotOptimize(sum);
  st.counters["markers"] = double(models.size());
}
BENCHMARK(BM_200WorldToScreenMarkers)->Unit(benchmark::kMicrosecond);

// A plain engine over a throw-away folder with a one-object template and a component type
// without per-frame hooks (so a frame costs what the engine itself does).
class Still : public Component {
 public:
  int n = 0;
};

struct Plain {
  test::TempDir dir;
  std::unique_ptr<Engine> engine;
  explicit Plain(const std::string& bigScene = {}) {
    dir.write("build.json", R"({"scenes": ["empty", "big"]})");
    dir.write("scenes/empty.json", R"({"objects": []})");
    dir.write("scenes/big.json", bigScene.empty() ? R"({"objects": []})" : bigScene);
    dir.write("templates/one.json", R"({"root": {"name": "one", "components": [{"type": "Still", "fields": {"n": 1}}]}})");
    EngineConfig cfg;
    cfg.dataDir = dir.path();
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    engine->types().add<Still>("Still").field("n", &Still::n);
    engine->loadBuildList();
    engine->loadFirstScene("empty");
  }
};

void BM_FindObjectAmong10000(benchmark::State& st) {
  Plain w;
  for (int i = 0; i < 10000; ++i) createObject("o" + std::to_string(i))->addComponent<Still>();
  w.engine->runFrame(kDt);
  const char* names[] = {"o0", "o5000", "o9999", "missing"};
  size_t hits = 0;
  for (auto _ : st)
    for (const char* n : names) hits += findObject(n) != nullptr;
  benchmark::DoNotOptimize(hits);
  st.SetItemsProcessed(int64_t(st.iterations()) * 4);  // items = finds
}
BENCHMARK(BM_FindObjectAmong10000)->Unit(benchmark::kNanosecond);

void BM_50CopiesMadeAnd50DestroyedAt30000(benchmark::State& st) {
  Plain w;
  std::vector<Object*> live;
  for (int i = 0; i < 30000; ++i) live.push_back(createObject("o")), live.back()->addComponent<Still>();
  w.engine->runFrame(kDt);
  size_t next = 0;
  for (auto _ : st) {
    for (int i = 0; i < 50; ++i) {
      destroy(live[next]);
      live[next] = instantiate("one", {0, 0, 0});
      next = (next + 7919) % live.size();
    }
    w.engine->runFrame(kDt);
  }
  st.counters["objects"] = double(w.engine->world().objectCount());
}
BENCHMARK(BM_50CopiesMadeAnd50DestroyedAt30000)->Unit(benchmark::kMillisecond);

void BM_UnloadOf32000ObjectScene(benchmark::State& st) {
  Plain w(test::manyObjectsScene(3200, 9, "Still"));
  for (auto _ : st) {
    st.PauseTiming();
    w.engine->loadFirstScene("big");
    w.engine->runFrame(kDt);
    st.ResumeTiming();
    w.engine->world().destroyAll();
  }
  st.counters["objects"] = 32000;
}
BENCHMARK(BM_UnloadOf32000ObjectScene)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
