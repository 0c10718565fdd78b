// The engine at campaign scale: a real frame of "Sea" with 400 enemy models (its engine work apart
// from game code, physics and GL), screen markers through the main camera, finds among 10,000
// objects, copies made and destroyed among 30,000, the unload of a 32,000-object scene, and the
// heap allocations of a steady mission frame (a counting allocator, split by who allocated).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "platform/gui.h"
#include "platform/render.h"
#include "tests/support/game_world.h"
#include "tests/support/worlds.h"

using namespace sf;

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

//--- counting allocator: counts while g_counting is set, per profile bucket of the running engine ---
namespace {
std::atomic<bool> g_counting{false};
constexpr int kBuckets = 16;
long g_allocs[kBuckets];

void countOne() {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  Engine* e = Engine::current();
  int b = e ? e->profile().bucket : 0;
  ++g_allocs[b >= 0 && b < kBuckets ? b : 0];
}
}  // namespace

void* operator new(std::size_t n) {
  countOne();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  countOne();
  if (void* p = std::aligned_alloc(size_t(a), (n + size_t(a) - 1) / size_t(a) * size_t(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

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

// Arg 1: with the offscreen renderer; 0: without it (the engine's share is then easier to profile).
void BM_SeaFrameWith400Models(benchmark::State& st) {
  auto e = seaWithModels(400, st.range(0) != 0);
  FrameProfile& p = e->profile();
  int physics = moduleIndex(*e, "physics"), video = moduleIndex(*e, "video");
  double total = 0, game = 0, phys = 0, gl = 0, gather = 0, own = 0, switches = 0;
  std::vector<double> perModule(e->modules().size());
  std::vector<Component*> items;
  for (auto _ : st) {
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
    own += p.seconds[FrameProfile::kEngine];
    switches += double(p.switches);
    for (size_t i = 0; i < perModule.size(); ++i) perModule[i] += p.moduleSeconds(i);
    if (physics >= 0) phys += p.moduleSeconds(size_t(physics));
    if (video >= 0) gl += p.moduleSeconds(size_t(video));
  }
  double n = double(st.iterations());
  st.counters["objects"] = double(e->world().objectCount());
  st.counters["frame_ms"] = total / n * 1e3;
  st.counters["game_ms"] = game / n * 1e3;
  st.counters["physics_ms"] = phys / n * 1e3;
  st.counters["video_ms"] = gl / n * 1e3;
  st.counters["engine_ms"] = (total - game - phys - gl + gather) / n * 1e3;
  // Where the engine work went: the frame's own phases, the renderer's query, the other modules.
  st.counters["  frame_phases_ms"] = own / n * 1e3;
  st.counters["  render_query_ms"] = gather / n * 1e3;
  st.counters["  profile_switches"] = switches / n;
  for (size_t i = 0; i < perModule.size(); ++i)
    if (int(i) != physics && int(i) != video)
      st.counters[std::string("  ") + e->modules()[i]->moduleName() + "_ms"] = perModule[i] / n * 1e3;
}
BENCHMARK(BM_SeaFrameWith400Models)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

// Heap allocations per steady frame of a mission with 50 enemies, split by who allocated.
void BM_AllocationsPerSteadyFrame(benchmark::State& st) {
  auto e = seaWithModels(50);
  for (int i = 0; i < 60; ++i) e->runFrame(kDt);  // past the first frames' one-time growth
  FrameProfile& p = e->profile();
  p.on = true;  // one profiled frame first: the profile's own table grows once
  p.enter(FrameProfile::kEngine);
  e->runFrame(kDt);
  std::fill(std::begin(g_allocs), std::end(g_allocs), 0);
  long frames = 0;
  for (auto _ : st) {
    p.on = true;
    p.enter(FrameProfile::kEngine);
    g_counting = true;
    e->runFrame(kDt);
    g_counting = false;
    p.on = false;
    ++frames;
  }
  auto per = [&](int b) { return double(g_allocs[b]) / double(frames); };
  st.counters["engine"] = per(FrameProfile::kEngine);
  st.counters["game"] = per(FrameProfile::kGame);
  for (size_t i = 0; i < e->modules().size() && FrameProfile::kFirstModule + int(i) < kBuckets; ++i)
    st.counters[e->modules()[i]->moduleName()] = per(FrameProfile::kFirstModule + int(i));
}
BENCHMARK(BM_AllocationsPerSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
