// Air combat: 30 jets and 30 attack helicopters fighting around the player, one physics step a
// frame. Reports the game logic of a frame (everything but the physics step) beside that step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/engine.h"
#include "platform/engine.h"
#include "platform/module.h"
#include "support/air_world.h"
#include "support/game_world.h"

using namespace sf;

namespace {

using Clock = std::chrono::steady_clock;

// Two markers around the physics module: their step hooks run just before and just after it.
struct StepTimer {
  Clock::time_point started;
  double seconds = 0;
};
class StepStart : public EngineModule {
 public:
  explicit StepStart(StepTimer& t) : t_(t) {}
  const char* moduleName() const override { return "bench_step_start"; }
  void stepPhysics(Engine&, float) override { t_.started = Clock::now(); }

 private:
  StepTimer& t_;
};
class StepStop : public EngineModule {
 public:
  explicit StepStop(StepTimer& t) : t_(t) {}
  const char* moduleName() const override { return "bench_step_stop"; }
  void stepPhysics(Engine&, float) override {
    t_.seconds += std::chrono::duration<double>(Clock::now() - t_.started).count();
  }

 private:
  StepTimer& t_;
};

void BM_AirCombatFrame(benchmark::State& st) {
  char tmpl[] = "/tmp/skyfang-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  test::AirCombatWorld world;
  world.write(dir);
  StepTimer timer;
  {
    EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.logToStderr = false;
    Engine engine(cfg);
    // Only the physics module steps between the two markers.
    engine.addModule(std::make_unique<StepStart>(timer));
    test::wireHeadlessGame(engine);
    engine.addModule(std::make_unique<StepStop>(timer));
    engine.loadBuildList();
    engine.loadFirstScene("AirCombat");
    for (int i = 0; i < 300; ++i) engine.runFrame(0.02);  // 6 s in: jets climbing, diving and firing
    timer.seconds = 0;
    double total = 0, inFlight = 0;
    for (auto _ : st) {
      const auto t0 = Clock::now();
      engine.runFrame(0.02);
      total += std::chrono::duration<double>(Clock::now() - t0).count();
      st.PauseTiming();
      inFlight += double(findAllWithTag("bullet").size() + findAllWithTag("missile").size());
      st.ResumeTiming();
    }
    const double n = double(st.iterations());
    st.counters["logic_ms"] = (total - timer.seconds) / n * 1e3;
    st.counters["physics_ms"] = timer.seconds / n * 1e3;
    st.counters["aircraft"] = double(findAllWithTag("AirEnemy").size());
    st.counters["projectiles"] = inFlight / n;  // enemy shots in the air, on average
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_AirCombatFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK_MAIN();
