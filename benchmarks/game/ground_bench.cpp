// A frame of 200 ground and sea enemies, all engaging: the game logic (frame and late-frame hooks,
// events, routines) timed beside the physics step of the same frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/engine.h"
#include "platform/engine.h"
#include "platform/module.h"
#include "support/game_world.h"
#include "support/ground_battle.h"

using namespace sf;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Two marks around the physics module: the first is added before it, the second after, so their
// stepPhysics calls bracket its step, and the second's render call closes the game-logic phases.
struct Marks {
  Clock::time_point stepStart, stepEnd, logicEnd;
};
class BeforePhysics : public EngineModule {
 public:
  explicit BeforePhysics(Marks& m) : m_(m) {}
  const char* moduleName() const override { return "bench marks (before)"; }
  void stepPhysics(Engine&, float) override { m_.stepStart = Clock::now(); }
  Marks& m_;
};
class AfterPhysics : public EngineModule {
 public:
  explicit AfterPhysics(Marks& m) : m_(m) {}
  const char* moduleName() const override { return "bench marks (after)"; }
  void stepPhysics(Engine&, float) override { m_.stepEnd = Clock::now(); }
  void render(Engine&) override { m_.logicEnd = Clock::now(); }
  Marks& m_;
};

struct Battle {
  fs::path dir;
  std::unique_ptr<Engine> engine;
  Marks marks;
  explicit Battle(const test::GroundBattle& b) {
    char tmpl[] = "/tmp/skyfang-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    b.writeData(dir);
    EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    engine->addModule(std::make_unique<BeforePhysics>(marks));
    test::wireHeadlessGame(*engine);
    engine->addModule(std::make_unique<AfterPhysics>(marks));
    engine->loadBuildList();
    engine->loadFirstScene("Battle");
    for (int i = 0; i < 50; ++i) engine->runFrame(0.02);  // every gun into its bursts
  }
  ~Battle() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_GroundBattleFrame(benchmark::State& st) {
  test::GroundBattle battle;
  Battle b(battle);
  double logic = 0, physics = 0;
  for (auto _ : st) {
    b.engine->runFrame(0.02);  // one physics step per frame
    physics += std::chrono::duration<double, std::milli>(b.marks.stepEnd - b.marks.stepStart).count();
    logic += std::chrono::duration<double, std::milli>(b.marks.logicEnd - b.marks.stepEnd).count();
  }
  const double n = double(st.iterations());
  st.counters["logic_ms"] = logic / n;
  st.counters["physics_ms"] = physics / n;
  st.counters["enemies"] = double(findAllWithTag("Enemy").size());
  st.counters["enemy_bullets"] = double(findAllWithTag("bullet").size());
}

}  // namespace

BENCHMARK(BM_GroundBattleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
