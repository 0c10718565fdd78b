// Renderer figures on the offscreen driver (Mesa's llvmpipe): frames per second of a mission-sized
// scene (300 objects, terrain, water, 20 particle systems) at 800 x 480 with its draw calls, the
// time from nothing to the first frame of the Demo scene, and resident memory (the mission scene's,
// in a fresh process).
// Pin it to two cores for the reference figure: taskset -c 0,1 build-release/benchmarks/bench_render
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "backends/bullet/bullet_physics.h"
#include "backends/openal/audio.h"
#include "backends/sdl_gl/window.h"
#include "content/content.h"
#include "content/sound/sounds.h"
#include "engine/engine.h"
#include "engine/io/io.h"
#include "game/content/hud_textures.h"
#include "game/register.h"
#include "platform/engine.h"
#include "platform/render.h"

using namespace sf;

namespace {

int coresAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

double residentMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// 300 objects of six meshes and eight materials over a 600 m square, plus terrain, sea and smoke.
std::string missionScene() {
  std::ostringstream s;
  s << R"({"objects": [
    {"name": "Main Camera", "position": [0, 40, -260], "euler": [8, 0, 0], "components": [{"type": "Camera", "fields": {"farClip": 2500}}]},
    {"name": "Sun", "euler": [40, -30, 0], "components": [{"type": "Light", "fields": {"type": "directional"}}]},
    {"name": "Env", "components": [{"type": "Environment"}]},
    {"name": "Terrain", "position": [-450, 0, -340], "components": [{"type": "Terrain", "fields": {"size": 900, "resolution": 129, "shape": "island", "height": 70, "baseHeight": -14, "frequency": 3.5, "seed": 4}}]},
    {"name": "Sea", "components": [{"type": "Water"}]})";
  const char* meshes[] = {"box", "sphere_low", "cylinder_low", "rock", "trunk", "cone_low"};
  const char* mats[] = {"camo_green", "metal", "rock", "sandstone", "leaf", "windows", "camo_desert", "hull_grey"};
  for (int i = 0; i < 300; ++i) {
    float x = float((i * 37) % 60) * 10 - 300, z = float((i * 53) % 50) * 8 - 200;
    s << R"(, {"name": "Obj)" << i << R"(", "position": [)" << x << ", " << 5 + (i % 7) * 3 << ", " << z
      << R"(], "euler": [0, )" << (i * 29) % 360 << R"(, 0], "scale": [4, 4, 4], "components": [{"type": "MeshRenderer", "fields": {"mesh": ")"
      << meshes[i % 6] << R"(", "material": ")" << mats[(i / 6) % 8] << R"("}}]})";
  }
  for (int i = 0; i < 20; ++i)
    s << R"(, {"name": "Fx)" << i << R"(", "position": [)" << (i % 5) * 60 - 120 << ", 8, " << (i / 5) * 50 - 150
      << R"(], "components": [{"type": "ParticleSystem", "fields": {"preset": ")" << (i % 2 ? "smoke" : "fire") << R"("}}]})";
  s << "]}";
  return s.str();
}

struct World {
  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  VideoModule* video = nullptr;

  explicit World(const std::string& sceneJson, const std::filesystem::path& dataDir = {}) {
    EngineConfig cfg;
    if (dataDir.empty()) {
      char tmpl[] = "/tmp/skyfang-render-bench-XXXXXX";
      dir = mkdtemp(tmpl);
      std::filesystem::create_directories(dir / "scenes");
      std::ofstream(dir / "build.json") << R"({"scenes": ["mission"]})";
      std::ofstream(dir / "scenes/mission.json") << sceneJson;
      cfg.dataDir = dir;
    } else {
      cfg.dataDir = dataDir;
    }
    cfg.logToStderr = false;
    engine = std::make_unique<Engine>(cfg);
    registerRenderTypes(engine->types());
    // The Demo island is dressed with the game's own templates (armed vehicles, boats).
    if (!dataDir.empty()) {
      registerIoTypes(engine->types());
      registerAudioTypes(engine->types());
      sounds::registerProvider();
      registerPhysicsTypes(engine->types());
      registerGameTypes(engine->types());
      registerGameMaterials();
    }
    // As the app does: textures are made while the window comes up.
    auto made = std::async(std::launch::async, [] { content::registerBuiltinContent(); });
    VideoConfig vc = VideoConfig::hiddenOffscreen();
    std::string why;
    auto v = VideoModule::create(vc, &why);
    if (v) video = engine->addModule(std::move(v));
    made.get();
    registerBuiltinMaterials();
    engine->loadBuildList();
    engine->loadFirstScene(dataDir.empty() ? "mission" : "Demo");
  }
  ~World() {
    engine.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// Resident memory of the mission scene in a fresh process, as the game would have it: the
// benchmark process itself builds and drops several worlds, and its heap keeps what they left.
// Forked before this process has built any (the mission benchmark is the first registered).
double missionResidentInFreshProcess() {
  int fd[2];
  if (pipe(fd) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    double mb = 0;
    {
      World w(missionScene());
      for (int i = 0; i < 120; ++i) w.engine->runFrame(1.0 / 60);
      mb = w.video ? residentMB() : 0;
    }
    ssize_t n = write(fd[1], &mb, sizeof mb);
    _exit(n == sizeof mb ? 0 : 1);
  }
  close(fd[1]);
  double mb = 0;
  if (pid < 0 || read(fd[0], &mb, sizeof mb) != sizeof mb) mb = 0;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return mb;
}

void BM_MissionFrame(benchmark::State& state) {
  static const double freshMB = missionResidentInFreshProcess();
  World w(missionScene());
  if (!w.video) {
    state.SkipWithError("no renderer");
    return;
  }
  for (int i = 0; i < 30; ++i) w.engine->runFrame(1.0 / 60);  // particles fill up
  for (auto _ : state) w.engine->runFrame(1.0 / 60);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = w.video->stats().drawCalls;
  state.counters["instances"] = w.video->stats().instances;
  state.counters["particles"] = w.video->stats().particles;
  state.counters["triangles"] = double(w.video->stats().triangles);
  state.counters["cores"] = coresAllowed();
  state.counters["rss_MB"] = freshMB;
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime()->MeasureProcessCPUTime();

void BM_DemoFrame(benchmark::State& state) {
  World w("", SKYFANG_DATA_DIR);
  if (!w.video) {
    state.SkipWithError("no renderer");
    return;
  }
  for (int i = 0; i < 30; ++i) w.engine->runFrame(1.0 / 60);
  for (auto _ : state) w.engine->runFrame(1.0 / 60);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = w.video->stats().drawCalls;
  state.counters["instances"] = w.video->stats().instances;
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Engine, content, window, GL context, shaders, the Demo scene and its first frame, in process.
void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    World w("", SKYFANG_DATA_DIR);
    w.engine->runFrame(1.0 / 60);
    if (!w.video) state.SkipWithError("no renderer");
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The whole skyfang process: launch, the Demo's first frame, its screenshot and exit.
void BM_ProcessLaunchToFirstFrame(benchmark::State& state) {
  const std::string exe = SKYFANG_BINARY;
  if (!std::filesystem::exists(exe)) {
    state.SkipWithError("no skyfang binary");
    return;
  }
  std::string shot = "/tmp/skyfang-bench-first-frame.png", err = "/tmp/skyfang-bench-first-frame.log";
  double firstFrame = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      if (!freopen(err.c_str(), "w", stderr)) _exit(126);
      execl(exe.c_str(), exe.c_str(), "--headless", "--scene", "Demo", "--frames", "1", "--screenshot", shot.c_str(),
            "--data", SKYFANG_DATA_DIR, "--prefs", "/tmp/skyfang-bench-prefs.json", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("skyfang failed");
    // The window logs when its first frame is done, counted from the process's start.
    std::ifstream log(err);
    std::string line;
    while (std::getline(log, line))
      if (auto at = line.find("video: first frame "); at != std::string::npos)
        firstFrame += std::stod(line.substr(at + 19));
  }
  state.counters["first_frame_ms"] = firstFrame / double(state.iterations());
  std::filesystem::remove(shot);
  std::filesystem::remove(err);
}
BENCHMARK(BM_ProcessLaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // llvmpipe starts one render thread per CPU it sees; give it the cores we are pinned to.
  setenv("LP_NUM_THREADS", std::to_string(coresAllowed()).c_str(), 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
