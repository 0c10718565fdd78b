// The engine: object and component tables, the frame, the scheduler, scenes, preferences and log.
// Created by the app (or a test fixture); game code reaches it through platform/engine.h.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/module.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/types.h"

namespace sf {

class World;
class Scheduler;
class SceneManager;
class Prefs;
class Logger;

struct EngineConfig {
  std::filesystem::path dataDir;      // holds build.json, scenes/, templates/
  std::filesystem::path prefsPath;    // empty: no preferences on disk (kept in memory)
  uint64_t seed = 1;
  LogLevel logLevel = LogLevel::Info;
  bool logToStderr = true;
  bool headless = true;
};

enum class ContactPhase { Begin, Stay, End };

/// Where a frame's time goes, for benchmarks: the engine's own work, game code (every guarded call
/// into a component) and each module. Off by default; when off it costs one branch per call.
struct FrameProfile {
  enum Bucket : int { kEngine = 0, kGame = 1, kFirstModule = 2 };
  bool on = false;
  int bucket = kEngine;        // who is running now
  std::vector<double> seconds;  // per bucket: kEngine, kGame, then one per module in order
  /// Switches the running bucket and returns the previous one.
  int enter(int b);
  void reset() {
    std::fill(seconds.begin(), seconds.end(), 0.0);
    switches = 0;
  }
  double moduleSeconds(size_t i) const { return kFirstModule + i < seconds.size() ? seconds[kFirstModule + i] : 0; }
  uint64_t switches = 0;  // how many times the bucket changed (each costs a clock reading)
  int creating = 0;       // instantiate() calls running now: an allocation count puts their work apart
  double mark_ = 0;  // clock reading at the last switch
};

class Engine {
 public:
  explicit Engine(EngineConfig cfg);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine (the most recently created one still alive), or null.
  static Engine* current();

  const EngineConfig& config() const { return cfg_; }
  TypeRegistry& types() { return *types_; }
  World& world() { return *world_; }
  Scheduler& scheduler() { return *scheduler_; }
  SceneManager& scenes() { return *scenes_; }
  Prefs& prefs() { return *prefs_; }
  Logger& logger() { return *logger_; }
  Random& random() { return random_; }
  /// The drawable area in pixels (device::screenWidth/Height read it).
  void setScreenSize(int width, int height);
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }

  /// Adds a module; modules run in the order added. Returns the module.
  template <class M>
  M* addModule(std::unique_ptr<M> m) {
    M* raw = m.get();
    modules_.push_back(std::move(m));
    modulePtrs_.push_back(raw);
    return raw;
  }
  const std::vector<EngineModule*>& modules() const { return modulePtrs_; }

  /// Runs one frame of `realDelta` unscaled seconds (clamped to the maximum frame time).
  void runFrame(double realDelta);
  /// Loads the build list; call before loading the first scene. Throws LoadError on bad data.
  void loadBuildList();
  /// Loads a scene now (before the first frame). Throws LoadError on bad data.
  void loadFirstScene(std::string_view nameOrIndex);

  void requestQuit(int code = 0) { quitRequested_ = true; quitCode_ = code; }
  bool quitRequested() const { return quitRequested_; }
  int quitCode() const { return quitCode_; }

  // --- time (also reachable through sf::time) ---
  struct Clock {
    double gameTime = 0;      // scaled
    double realTime = 0;      // unscaled run time
    double frameStartRealTime = 0;  // run time when this frame began
    float delta = 0;          // scaled frame time
    float unscaledDelta = 0;
    float stepLength = 0.02f;
    float scale = 1;
    float maxDelta = 1.0f / 3.0f;
    int targetFrameRate = -1;
    uint64_t frameCount = 0;
    double stepAccumulator = 0;
    bool inStep = false;
    double stepTime = 0;  // game time of the running physics step
  };
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  /// The shortest a frame of a windowed run should take: a few a second while the window cannot be
  /// seen, 60 a second while the clock stands (menus, pause, panels), else the target frame rate
  /// (0: none). Vsync paces most displays anyway; without it these would spin a core for nothing.
  double minFrameSeconds(bool windowShown) const;
  static constexpr int kIdleFrameRate = 60;
  static constexpr int kHiddenFrameRate = 5;

  // --- calls into components, each guarded: a throwing component logs one line and the frame goes on ---
  template <class F>
  void guarded(Component& c, const char* hook, F&& f) {
    int was = profile_.on ? profile_.enter(FrameProfile::kGame) : 0;
    try {
      f();
    } catch (const std::exception& e) {
      reportFault(c, hook, e.what());
    } catch (...) {
      reportFault(c, hook, "unknown exception");
    }
    if (profile_.on) profile_.enter(was);
  }
  void reportFault(Component& c, const char* hook, const char* what);

  /// Delivers a contact event to every component of `target` (disabled ones too).
  void dispatchContact(ObjectId target, ContactPhase phase, const Contact& c);
  void dispatchTrigger(ObjectId target, ContactPhase phase, const TriggerEvent& t);

  FrameProfile& profile() { return profile_; }

  /// The world dump (see README): frame, time, timeScale, scene, statics, prefs, objects, log.
  nlohmann::json dump() const;
  /// The dump as the text of a dump file. Bytes that are not UTF-8 (a log line quoting a broken
  /// file) become U+FFFD instead of failing the whole dump.
  std::string dumpText() const;

 private:
  void runSteps();
  void flushStarts();
  void callHook(uint32_t hook);
  /// Calls `f` for each module in order, the time going to that module's profile bucket.
  template <class F>
  void eachModule(F&& f) {
    for (size_t i = 0; i < modulePtrs_.size(); ++i) {
      int was = profile_.on ? profile_.enter(FrameProfile::kFirstModule + int(i)) : 0;
      f(*modulePtrs_[i]);
      if (profile_.on) profile_.enter(was);
    }
  }

  EngineConfig cfg_;
  std::unique_ptr<TypeRegistry> types_;
  std::unique_ptr<Logger> logger_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::vector<EngineModule*> modulePtrs_;
  Random random_;
  Clock clock_;
  // engineState's objects, dropped last (after the world, whose hooks may still read them).
  std::vector<std::pair<const detail::StateKind*, void*>> states_;
  friend void* detail::engineState(const detail::StateKind&);
  bool quitRequested_ = false;
  int quitCode_ = 0;
  FrameProfile profile_;
  int screenW_ = 800, screenH_ = 480;
};

/// Bad data in a file: one line per fault, each naming the file and the place (object path,
/// component, field). A scene load reports up to 20 faults at once.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
  std::vector<std::string> lines() const;
};

}  // namespace sf
