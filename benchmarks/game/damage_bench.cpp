// Combat costs: a frame (game logic and one physics step) of the crate world with 100 gun bullets
// in flight, with and without 20 explosions a frame, each pushing and damaging all 200 crates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/options.h"
#include "engine/engine.h"
#include "game/damage/Damage.h"
#include "game/damage/TruckDestroyer.h"
#include "platform/physics.h"
#include "platform/engine.h"
#include "support/combat_world.h"

using namespace sf;

namespace {

struct Combat {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  Combat() {
    char tmpl[] = "/tmp/skyfang-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    test::CombatWorld().write(dir);
    EngineConfig cfg;
    cfg.dataDir = dir;
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    AppOptions o;
    o.headless = true;
    wirePhysics(*engine, o);
    wireGame(*engine, o);
    engine->loadBuildList();
    engine->loadFirstScene("Combat");
    engine->runFrame(0.02);
  }
  ~Combat() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Keeps 100 bullets in the air, flying over the crates and removed after 2 s.
  void topUpBullets() {
    int missing = 100 - int(findAllWithTag("Bullet").size());
    for (int i = 0; i < missing; ++i) {
      float x = float((next_ * 7) % 60) - 30;
      ++next_;
      instantiate("shot", Vec3(x, 20, -50), lookRotation(Vec3(0, 0, 1), kUp));
    }
  }
  void explode(int n) {
    for (int i = 0; i < n; ++i)
      if (Object* b = instantiate("bomb", Vec3(float(i % 5) * 6 - 12, 1, float(i / 5) * 6)))
        b->getComponent<Damage>()->Active();
  }
  // Puts every crate back on its spot at rest, so each frame's blasts reach all 200.
  void resetCrates() {
    if (homes.empty())
      for (TruckDestroyer* t : findAllOfType<TruckDestroyer>()) homes.push_back({t->getComponent<Rigidbody>(), t->object().position()});
    for (auto& [rb, at] : homes) {
      rb->object().setPosition(at);
      rb->object().setRotation(Quat(1, 0, 0, 0));
      rb->setVelocity(Vec3(0));
      rb->setAngularVelocity(Vec3(0));
    }
  }
  double damageDealt() const {
    double d = 0;
    for (TruckDestroyer* t : findAllOfType<TruckDestroyer>()) d += 1e6 - double(t->health);
    return d;
  }
  std::vector<std::pair<Rigidbody*, Vec3>> homes;
  int next_ = 0;
};

void run(benchmark::State& st, int explosions) {
  Combat c;
  for (int i = 0; i < 100; ++i) {  // bullets spread over their 2 s life
    c.topUpBullets();
    c.engine->runFrame(0.02);
  }
  double before = c.damageDealt();
  for (auto _ : st) {
    st.PauseTiming();
    c.resetCrates();
    st.ResumeTiming();
    c.topUpBullets();
    c.explode(explosions);
    c.engine->runFrame(0.02);
  }
  st.counters["bullets"] = double(findAllWithTag("Bullet").size());
  st.counters["explosions"] = explosions;
  // Crates damaged (and pushed) per explosion: 200 when every blast reaches them all.
  if (explosions > 0)
    st.counters["crates_per_blast"] = (c.damageDealt() - before) / double(st.iterations()) / explosions;
}

void BM_CombatFrame100Bullets(benchmark::State& st) { run(st, 0); }
void BM_CombatFrame100Bullets20Explosions(benchmark::State& st) { run(st, 20); }

}  // namespace

BENCHMARK(BM_CombatFrame100Bullets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombatFrame100Bullets20Explosions)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
