// skyfang: the game, its headless runner, bots and benchmarks, in one executable.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/frame_bench.h"
#include "app/options.h"
#include "backends/sdl_gl/window.h"
#include "engine/content_cache.h"
#include "engine/engine.h"
#include "engine/io/replay.h"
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

int run(const AppOptions& o, bool namedSettings, const char* argv0, std::chrono::steady_clock::time_point launched) {
  // Everything that can refuse the run is checked before a window opens.
  if (!o.prefs.empty()) {
    // A path the user named is never moved aside: a folder or a foreign file is refused.
    if (std::string why = Prefs::checkNamedFile(o.prefs); !why.empty()) {
      std::fprintf(stderr, "skyfang: %s\n", cutLogLine("--prefs " + o.prefs + " " + why).c_str());
      return 2;
    }
  }
  if (namedSettings) {
    if (std::string why = settings::checkNamedFile(o.settings); !why.empty()) {
      std::fprintf(stderr, "skyfang: %s\n", cutLogLine("--settings " + o.settings + " " + why).c_str());
      return 2;
    }
  }
  // The script first: a recording carries its seed, which the engine is made with.
  registerScriptCommands();
  std::unique_ptr<ScriptRunner> script;
  try {
    if (!o.script.empty()) script = ScriptRunner::fromFile(o.script);
  } catch (const std::runtime_error& err) {
    std::fprintf(stderr, "skyfang: %s\n", cutLogLine(err.what()).c_str());
    return 3;
  }
  EngineConfig cfg;
  cfg.dataDir = findDataDir(o, argv0);
  // The autopilot (and the soak it flies) plays on progress of its own, kept in memory, unless it
  // is given a file: its clears are not the player's.
  cfg.prefsPath = !o.prefs.empty() ? fs::path(o.prefs) : o.bot ? fs::path() : Prefs::defaultPath();
  cfg.seed = script && script->seed() ? *script->seed() : o.seed;
  cfg.logLevel = o.logLevel;
  cfg.headless = o.headless;
  Engine e(cfg);
  if (o.prefs.empty() && !o.soak && cfg.prefsPath.empty())
    log::warning("no home folder (HOME is unset and the password database has none for this user): "
                 "progress and settings are kept for this run only");
  // Generated content is kept between launches, per build of the game.
  ContentCache::setShared(std::make_shared<ContentCache>(ContentCache::defaultDir(), ContentCache::buildKey()));

  std::string first;
  try {
    e.loadBuildList();
    std::string error;
    first = resolveSceneName(o.scene ? *o.scene : (o.mission ? std::string("Loading") : std::string("0")),
                             e.scenes().buildList(), cfg.dataDir / "scenes", error);
    if (first.empty()) throw LoadError(error);
  } catch (const std::runtime_error& err) {  // ScriptError, LoadError
    std::fprintf(stderr, "skyfang: %s\n", cutLogLine(err.what()).c_str());
    return 3;
  }

  wirePhysics(e, o);
  wireVideo(e, o);
  if (e.quitRequested()) return e.quitCode();  // no window to show anything in: said, nothing to run
  wireInputAudio(e, o);
  wireGame(e, o);
  wireBot(e, o);
  wireSoak(e, o);

  ReplayModule* replay = service<ReplayModule>();
  if (replay && !o.record.empty()) replay->recordRun();
  // Script lines run after the input modules have rolled their state over for the frame.
  ScriptRunner* scriptRunner = nullptr;
  if (script) {
    if (replay) script->setLineObserver([replay](const std::string& line) { replay->noteScriptLine(line); });
    scriptRunner = e.addModule(std::move(script));
  }
  try {
    e.loadFirstScene(first);
  } catch (const LoadError& err) {
    for (const std::string& line : err.lines()) std::fprintf(stderr, "skyfang: %s\n", cutLogLine(line).c_str());
    return 3;
  }

  // Headless runs and runs with a fixed --dt advance a fixed frame time, so they repeat exactly; a
  // recording gives each frame's own and ends where it was made.
  const bool recorded = scriptRunner && scriptRunner->givesFrameTimes();
  const bool fixed = o.headless || o.dt.has_value() || recorded;
  const double dt = o.dt.value_or(1.0 / 60.0);
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  uint64_t frames = 0;
  std::unique_ptr<FrameBench> bench;
  if (o.bench == "frames") bench = std::make_unique<FrameBench>(e, launched);
  while (!e.quitRequested()) {
    if (recorded && frames >= scriptRunner->endsAtFrame()) break;
    double frameTime = recorded ? scriptRunner->frameTime(frames) : dt;
    if (!fixed) {
      auto now = clock::now();
      frameTime = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    if (replay) frameTime = replay->frameTime(frameTime);  // written down, or the watched attempt's
    if (bench) bench->beforeFrame(e.scenes().currentName());  // loads happen at the end of the frame
    e.runFrame(frameTime);
    if (bench) bench->afterFrame();
    ++frames;
    if (o.frames && frames >= *o.frames) break;
    if (o.seconds && e.clock().realTime + 1e-9 >= *o.seconds) break;
    if (!fixed) {
      const VideoModule* video = service<VideoModule>();
      if (double least = e.minFrameSeconds(!video || video->shown()); least > 0)
        std::this_thread::sleep_until(last + std::chrono::duration<double>(least));
    }
  }
  for (EngineModule* m : e.modules()) m->atExit(e);
  if (bench) bench->print(std::min<uint64_t>(60, frames / 4));
  log::info("ran " + std::to_string(frames) + " frames, " + std::to_string(e.clock().realTime) + " s; scene '" +
            e.scenes().currentName() + "'");
  if (replay && replay->run()) {
    // Whole or not at all: a reader never sees half a recording as the file.
    std::string how = "# Skyfang recording: replay with  skyfang --headless --script " + o.record +
                      (o.mission ? " --mission " + std::to_string(*o.mission) : "") + (o.scene ? " --scene \"" + *o.scene + "\"" : "") +
                      " --width " + std::to_string(o.width) + " --height " + std::to_string(o.height) + "\n";
    const std::string tmp = o.record + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << replay->run()->scriptText(cfg.seed, how);
      out.close();
      if (!out) {
        std::fprintf(stderr, "skyfang: %s\n", cutLogLine("cannot write the recording " + o.record).c_str());
        return 1;
      }
    }
    std::error_code ec;
    fs::rename(tmp, o.record, ec);
    if (ec) {
      std::fprintf(stderr, "skyfang: %s\n", cutLogLine("cannot write the recording " + o.record + ": " + ec.message()).c_str());
      return 1;
    }
  }
  if (!o.dump.empty()) {
    std::ofstream out(o.dump);
    if (!out) {
      std::fprintf(stderr, "skyfang: %s\n", cutLogLine("cannot write dump " + o.dump).c_str());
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
    // Line by line, each cut to a few kilobytes: a flag's value may be megabytes long.
    std::string line;
    for (std::istringstream lines(r.output); std::getline(lines, line);)
      std::fprintf(r.exitCode == 0 ? stdout : stderr, "%s\n", cutLogLine(line).c_str());
    return r.exitCode;
  }
  const bool namedSettings = !o.settings.empty();
  // The autopilot keeps the default settings in memory unless given a file.
  if (!namedSettings && !o.bot) o.settings = settings::defaultPath();
  return run(o, namedSettings, argv[0], launched);
}
