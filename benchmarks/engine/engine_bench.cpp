// Engine core costs: a frame of many objects, tag finds, template copies, messages, waiting routines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/world.h"

using namespace sf;

namespace {

// Times core engine operations on throwaway worlds. Each benchmark builds its own Bench, which
// writes a small data directory and starts an engine on it, then creates the objects it needs and
// loops over one operation. Spinner is the load: a cheap frame hook, a message receiver and a
// routine that keeps waiting. Objects are made through free functions that take no engine, so the
// Bench has to exist first.
class Spinner : public Component {
 public:
  void onFrame() override { value += 1; }
  void Hit(float d) { value += d; }
  Routine Wait() {
    // The loop keeps the routine from ever finishing. At 1/60 s a frame, one wait spans 60,000
    // frames, so the timed frames mostly find it asleep.
    for (;;) co_await WaitSeconds{1000};
  }
  float value = 0;
};

struct Bench {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  Bench() {
    char tmpl[] = "/tmp/skyfang-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the engine reads them.
    std::ofstream(dir / "build.json") << R"({"scenes": ["empty"]})";
    std::ofstream(dir / "scenes/empty.json") << R"({"objects": []})";
    // A 10-object template: a root with nine descendants, each with a component.
    std::string kids;
    for (int i = 0; i < 9; ++i) kids += std::string(i ? "," : "") + R"({"name": "part)" + std::to_string(i) + R"(", "components": [{"type": "Spinner"}]})";
    std::ofstream(dir / "templates/ten.json") << R"({"root": {"name": "ten", "components": [{"type": "Spinner"}], "children": [)" + kids + "]}}";
    EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    // Registered before anything loads: the template names the type "Spinner", and the benchmarks
    // reach Hit and Wait through these strings.
    engine->types().add<Spinner>("Spinner").method("Hit", &Spinner::Hit).routine("Wait", &Spinner::Wait);
    engine->loadBuildList();
    engine->loadFirstScene("empty");
  }
  ~Bench() {
    // The engine goes before its data directory. The error code keeps a failed removal from
    // throwing out of the destructor.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_FrameOf10000Objects(benchmark::State& st) {
  Bench b;
  for (int i = 0; i < 10000; ++i) createObject("o")->addComponent<Spinner>();
  // One frame outside the timing, so the first frame of the new components isn't measured.
  b.engine->runFrame(1.0 / 60);
  for (auto _ : st) b.engine->runFrame(1.0 / 60);
  st.counters["objects"] = 10000;
}
BENCHMARK(BM_FrameOf10000Objects)->Unit(benchmark::kMillisecond);

void BM_FindAllWithTag(benchmark::State& st) {
  Bench b;
  int tagged = int(st.range(0));
  for (int i = 0; i < 10000; ++i) {
    Object* o = createObject("o");
    // A tag every 10000 / tagged objects: for 100, at 0, 100, ... 9900. The argument must divide
    // 10000 for the count to be exact, and be no larger, or the divisor becomes 0.
    if (i % (10000 / tagged) == 0) o->setTag("Enemy");
  }
  size_t n = 0;
  for (auto _ : st) n += findAllWithTag("Enemy").size();
  benchmark::DoNotOptimize(n);
  st.counters["tagged"] = tagged;
}
BENCHMARK(BM_FindAllWithTag)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CopyTenObjectTemplate(benchmark::State& st) {
  Bench b;
  int n = 0;
  for (auto _ : st) {
    destroy(instantiate("ten", {0, 0, 0}));
    // Every thousandth copy a frame of zero length runs with the clock stopped, so its cost stays
    // out of the figure.
    if (++n % 1000 == 0) {
      st.PauseTiming();
      b.engine->runFrame(0);
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_CopyTenObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_MessageByName(benchmark::State& st) {
  Bench b;
  Object* o = createObject("target");
  for (int i = 0; i < 4; ++i) o->addComponent<Spinner>();
  for (auto _ : st) o->sendMessage("Hit", 1.0f);
  st.SetItemsProcessed(int64_t(st.iterations()) * 4);  // items = receivers
}
BENCHMARK(BM_MessageByName)->Unit(benchmark::kNanosecond);

void BM_FrameWith1000WaitingRoutines(benchmark::State& st) {
  Bench b;
  for (int i = 0; i < 1000; ++i) createObject("o")->addComponent<Spinner>()->startRoutine("Wait");
  for (auto _ : st) b.engine->runFrame(1.0 / 60);
}
BENCHMARK(BM_FrameWith1000WaitingRoutines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
