// The run of the game, from the checks before a window opens to the files written at its end.
#include "app/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/cli.h"
#include "app/frame_bench.h"
#include "backends/sdl_gl/window.h"
#include "engine/content_cache.h"
#include "engine/engine.h"
#include "engine/io/replay.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/script.h"
#include "game/settings/GameSettings.h"

#ifndef SKYFANG_DATA_DIR
#define SKYFANG_DATA_DIR "data"
#endif

namespace fs = std::filesystem;

namespace sf {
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

void say(const std::string& line) { std::fprintf(stderr, "skyfang: %s\n", cutLogLine(line).c_str()); }

}  // namespace

GameSession::GameSession(AppOptions o, bool namedSettings, const char* argv0,
                         std::chrono::steady_clock::time_point launched)
    : o_(std::move(o)), namedSettings_(namedSettings), argv0_(argv0), launched_(launched) {}

GameSession::~GameSession() = default;

int GameSession::start() {
  const AppOptions& o = o_;
  // Everything that can refuse the run is checked before a window opens.
  if (!o.prefs.empty()) {
    // A path the user named is never moved aside: a folder or a foreign file is refused.
    if (std::string why = Prefs::checkNamedFile(o.prefs); !why.empty()) {
      say("--prefs " + o.prefs + " " + why);
      return 2;
    }
  }
  if (namedSettings_) {
    if (std::string why = settings::checkNamedFile(o.settings); !why.empty()) {
      say("--settings " + o.settings + " " + why);
      return 2;
    }
  }
  // The script first: a recording carries its seed, which the engine is made with.
  registerScriptCommands();
  std::unique_ptr<ScriptRunner> script;
  try {
    if (!o.script.empty()) script = ScriptRunner::fromFile(o.script);
  } catch (const std::runtime_error& err) {
    say(err.what());
    return 3;
  }
  EngineConfig cfg;
  cfg.dataDir = findDataDir(o, argv0_);
  // The autopilot (and the soak it flies) plays on progress of its own, kept in memory, unless it
  // is given a file: its clears are not the player's.
  cfg.prefsPath = !o.prefs.empty() ? fs::path(o.prefs) : o.bot ? fs::path() : Prefs::defaultPath();
  cfg.seed = script && script->seed() ? *script->seed() : o.seed;
  cfg.logLevel = o.logLevel;
  cfg.headless = o.headless;
  seed_ = cfg.seed;
  engine_ = std::make_unique<Engine>(cfg);
  Engine& e = *engine_;
  if (o.prefs.empty() && !o.bot && !o.soak && cfg.prefsPath.empty())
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
    say(err.what());
    return 3;
  }

  wirePhysics(e, o);
  wireVideo(e, o);
  if (e.quitRequested()) return e.quitCode();  // no window to show anything in: said, nothing to run
  wireInputAudio(e, o);
  wireGame(e, o);
  wireBot(e, o);
  wireSoak(e, o);

  replay_ = service<ReplayModule>();
  if (replay_ && !o.record.empty()) replay_->recordRun();
  // Script lines run after the input modules have rolled their state over for the frame.
  if (script) {
    if (replay_) script->setLineObserver([r = replay_](const std::string& line) { r->noteScriptLine(line); });
    script_ = e.addModule(std::move(script));
  }
  try {
    e.loadFirstScene(first);
  } catch (const LoadError& err) {
    for (const std::string& line : err.lines()) say(line);
    return 3;
  }

  // Headless runs and runs with a fixed --dt advance a fixed frame time, so they repeat exactly; a
  // recording gives each frame's own and ends where it was made.
  recorded_ = script_ && script_->givesFrameTimes();
  fixed_ = o.headless || o.dt.has_value() || recorded_;
  dt_ = o.dt.value_or(1.0 / 60.0);
  last_ = std::chrono::steady_clock::now();
  if (o.bench == "frames") bench_ = std::make_unique<FrameBench>(e, launched_);
  started_ = true;
  return -1;
}

bool GameSession::step() {
  Engine& e = *engine_;
  if (e.quitRequested()) return false;
  if (recorded_ && frames_ >= script_->endsAtFrame()) return false;
  double frameTime = recorded_ ? script_->frameTime(frames_) : dt_;
  if (!fixed_) {
    auto now = std::chrono::steady_clock::now();
    frameTime = std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  if (replay_) frameTime = replay_->frameTime(frameTime);  // written down, or the watched attempt's
  if (bench_) bench_->beforeFrame(e.scenes().currentName());  // loads happen at the end of the frame
  e.runFrame(frameTime);
  if (bench_) bench_->afterFrame();
  ++frames_;
  if (o_.frames && frames_ >= *o_.frames) return false;
  if (o_.seconds && e.clock().realTime + 1e-9 >= *o_.seconds) return false;
  return !e.quitRequested();
}

double GameSession::secondsToWait() const {
  if (fixed_) return 0;
  const VideoModule* video = service<VideoModule>();
  const double least = engine_->minFrameSeconds(!video || video->shown());
  if (least <= 0) return 0;
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - last_).count();
  return std::max(0.0, least - spent);
}

int GameSession::finish() {
  Engine& e = *engine_;
  const AppOptions& o = o_;
  for (EngineModule* m : e.modules()) m->atExit(e);
  if (bench_) bench_->print(std::min<uint64_t>(60, frames_ / 4));
  log::info("ran " + std::to_string(frames_) + " frames, " + std::to_string(e.clock().realTime) + " s; scene '" +
            e.scenes().currentName() + "'");
  if (replay_ && replay_->run()) {
    // Whole or not at all: a reader never sees half a recording as the file.
    std::string how = "# Skyfang recording: replay with  skyfang --headless --script " + o.record +
                      (o.mission ? " --mission " + std::to_string(*o.mission) : "") +
                      (o.scene ? " --scene \"" + *o.scene + "\"" : "") + " --width " + std::to_string(o.width) +
                      " --height " + std::to_string(o.height) + "\n";
    const std::string tmp = o.record + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << replay_->run()->scriptText(seed_, how);
      out.close();
      if (!out) {
        say("cannot write the recording " + o.record);
        return 1;
      }
    }
    std::error_code ec;
    fs::rename(tmp, o.record, ec);
    if (ec) {
      say("cannot write the recording " + o.record + ": " + ec.message());
      return 1;
    }
  }
  if (!o.dump.empty()) {
    std::ofstream out(o.dump);
    if (!out) {
      say("cannot write dump " + o.dump);
      return 1;
    }
    out << e.dumpText();
  }
  return e.quitCode();
}

}  // namespace sf
