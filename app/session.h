// One run of the game from its parsed command line to its exit code, advanced a frame at a time:
// the desktop loops over step() itself, the browser calls it from each animation frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "app/options.h"

namespace sf {

class Engine;
class FrameBench;
class ReplayModule;
class ScriptRunner;

class GameSession {
 public:
  GameSession(AppOptions o, bool namedSettings, const char* argv0, std::chrono::steady_clock::time_point launched);
  ~GameSession();
  /// Everything up to the first scene. -1 to go on, else the exit code (nothing to step).
  int start();
  /// One frame; false when the run is over (quit, frame or time limit, the recording's end).
  bool step();
  /// The seconds the loop should leave before the next frame starts (0: none); the desktop sleeps
  /// them, the browser's animation frame paces itself.
  double secondsToWait() const;
  /// The end of the run: module exits, recording, dump. The exit code.
  int finish();
  /// True once start() has said to go on, until the end.
  bool started() const { return started_; }
  Engine& engine() { return *engine_; }

 private:
  AppOptions o_;
  bool namedSettings_;
  const char* argv0_;
  std::chrono::steady_clock::time_point launched_;
  std::unique_ptr<Engine> engine_;
  ReplayModule* replay_ = nullptr;
  ScriptRunner* script_ = nullptr;
  std::unique_ptr<FrameBench> bench_;
  bool fixed_ = false, recorded_ = false;
  double dt_ = 1.0 / 60.0;
  std::chrono::steady_clock::time_point last_;
  uint64_t frames_ = 0;
  uint64_t seed_ = 1;
  bool started_ = false;
};

}  // namespace sf
