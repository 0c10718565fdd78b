// skyfang: the game, its headless runner, bots and benchmarks, in one executable.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/options.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/script.h"
#include "game/ui/GameSettings.h"

#ifndef SKYFANG_DATA_DIR
#define SKYFANG_DATA_DIR "data"
#endif

namespace fs = std::filesystem;
using namespace sf;

namespace {

fs::path findDataDir(const AppOptions& o, const char* argv0) {
  if (!o.dataDir.empty()) return o.dataDir;
  if (const char* env = std::getenv("SKYFANG_DATA"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  // Beside the binary, one up (a build tree), the installed place (<prefix>/bin -> <prefix>/share), then
  // the source tree it was built from.
  const fs::path dir = exe.parent_path();
  for (fs::path p : {dir / "data", dir.parent_path() / "data", dir.parent_path() / "share/skyfang/data",
                     fs::path(SKYFANG_DATA_DIR)})
    if (fs::exists(p / "build.json", ec)) return p;
  return SKYFANG_DATA_DIR;
}

// "--bench frames": how long each frame took on the wall clock, printed at the end of the run.
struct FrameTimes {
  std::vector<double> ms;
  double firstFrameMs = 0;       // launch to the end of the first frame
  double firstSceneFrameMs = 0;  // launch to the end of the first frame drawn in the last scene loaded
  std::string scene;
  std::vector<std::pair<std::string, double>> sceneFrames;  // each scene's first frame, since launch
  void print(uint64_t warmup) const {
    std::string line;
    for (const auto& [name, at] : sceneFrames) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s'%s' %.1f ms", line.empty() ? "" : ", ", name.c_str(), at);
      line += buf;
    }
    if (!line.empty()) std::printf("bench scenes: first frame of %s\n", line.c_str());
    if (ms.size() <= warmup) return;
    std::vector<double> v(ms.begin() + long(warmup), ms.end());
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    auto pct = [&](double p) { return v[std::min(v.size() - 1, size_t(p * double(v.size())))]; };
    std::printf("bench frames: %zu frames after %llu warm-up: mean %.3f ms, median %.3f, p95 %.3f, max %.3f "
                "(%.0f fps); launch to first frame %.1f ms, to the first frame of '%s' %.1f ms; resident memory "
                "%.1f MB\n",
                v.size(), (unsigned long long)warmup, sum / double(v.size()), pct(0.5), pct(0.95), v.back(),
                1000.0 * double(v.size()) / sum, firstFrameMs, scene.c_str(), firstSceneFrameMs, procMemoryMb("VmRSS"));
  }
};

int run(const AppOptions& o, bool namedSettings, const char* argv0, std::chrono::steady_clock::time_point launched) {
  // Everything that can refuse the run is checked before a window opens.
  if (!o.prefs.empty()) {
    // A path the user named is never moved aside: a folder or a foreign file is refused.
    if (std::string why = Prefs::checkNamedFile(o.prefs); !why.empty()) {
      std::fprintf(stderr, "skyfang: --prefs %s %s\n", o.prefs.c_str(), why.c_str());
      return 2;
    }
  }
  if (namedSettings) {
    if (std::string why = settings::checkNamedFile(o.settings); !why.empty()) {
      std::fprintf(stderr, "skyfang: --settings %s %s\n", o.settings.c_str(), why.c_str());
      return 2;
    }
  }
  EngineConfig cfg;
  cfg.dataDir = findDataDir(o, argv0);
  // A soak plays on progress of its own, kept in memory, unless it is given a file.
  cfg.prefsPath = !o.prefs.empty() ? fs::path(o.prefs) : o.soak ? fs::path() : Prefs::defaultPath();
  cfg.seed = o.seed;
  cfg.logLevel = o.logLevel;
  cfg.headless = o.headless;
  Engine e(cfg);

  registerScriptCommands();
  std::unique_ptr<ScriptRunner> script;
  std::string first;
  try {
    if (!o.script.empty()) script = ScriptRunner::fromFile(o.script);
    e.loadBuildList();
    std::string error;
    first = resolveSceneName(o.scene ? *o.scene : (o.mission ? std::string("Loading") : std::string("0")),
                             e.scenes().buildList(), cfg.dataDir / "scenes", error);
    if (first.empty()) throw LoadError(error);
  } catch (const std::runtime_error& err) {  // ScriptError, LoadError
    std::fprintf(stderr, "skyfang: %s\n", err.what());
    return 3;
  }

  wirePhysics(e, o);
  wireVideo(e, o);
  wireInputAudio(e, o);
  wireGame(e, o);
  wireBot(e, o);
  wireSoak(e, o);

  // Script lines run after the input modules have rolled their state over for the frame.
  if (script) e.addModule(std::move(script));
  try {
    e.loadFirstScene(first);
  } catch (const LoadError& err) {
    for (const std::string& line : err.lines()) std::fprintf(stderr, "skyfang: %s\n", line.c_str());
    return 3;
  }

  // Headless runs and runs with a fixed --dt advance a fixed frame time, so they repeat exactly.
  const bool fixed = o.headless || o.dt.has_value();
  const double dt = o.dt.value_or(1.0 / 60.0);
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  uint64_t frames = 0;
  FrameTimes times;
  const bool timing = o.bench == "frames";
  std::string drawnScene;  // the scene the last frame drew
  while (!e.quitRequested()) {
    double frameTime = dt;
    if (!fixed) {
      auto now = clock::now();
      frameTime = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    auto t0 = clock::now();
    std::string sceneDrawn = e.scenes().currentName();  // loads happen at the end of the frame
    e.runFrame(frameTime);
    if (timing) {
      auto t1 = clock::now();
      double sinceLaunch = std::chrono::duration<double, std::milli>(t1 - launched).count();
      times.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      if (frames == 0) times.firstFrameMs = sinceLaunch;
      if (sceneDrawn != drawnScene) {
        drawnScene = sceneDrawn;
        times.scene = sceneDrawn;
        times.firstSceneFrameMs = sinceLaunch;
        times.sceneFrames.emplace_back(sceneDrawn, sinceLaunch);
      }
    }
    ++frames;
    if (o.frames && frames >= *o.frames) break;
    if (o.seconds && e.clock().realTime + 1e-9 >= *o.seconds) break;
    if (!fixed && e.clock().targetFrameRate > 0) {
      auto target = last + std::chrono::duration<double>(1.0 / e.clock().targetFrameRate);
      std::this_thread::sleep_until(target);
    }
  }
  for (EngineModule* m : e.modules()) m->atExit(e);
  if (timing) times.print(std::min<uint64_t>(60, frames / 4));
  log::info("ran " + std::to_string(frames) + " frames, " + std::to_string(e.clock().realTime) + " s; scene '" +
            e.scenes().currentName() + "'");
  if (!o.dump.empty()) {
    std::ofstream out(o.dump);
    if (!out) {
      std::fprintf(stderr, "skyfang: cannot write dump %s\n", o.dump.c_str());
      return 1;
    }
    out << e.dumpText();
  }
  return e.quitCode();
}

}  // namespace

int main(int argc, char** argv) {
  auto launched = std::chrono::steady_clock::now();
  AppOptions o;
  CliResult r = parseCommandLine(argc, argv, o);
  if (r.exitCode >= 0) {
    std::fputs(r.output.c_str(), r.exitCode == 0 ? stdout : stderr);
    return r.exitCode;
  }
  const bool namedSettings = !o.settings.empty();
  if (!namedSettings && !o.soak) o.settings = settings::defaultPath();  // a soak keeps the defaults in memory
  return run(o, namedSettings, argv[0], launched);
}
