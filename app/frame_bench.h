// "--bench frames": each frame's wall time, split by the engine's own profile into game logic,
// physics and render, and the scene's counts (enemies, objects, draw calls), printed at exit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sf {

class Engine;

class FrameBench {
 public:
  using Clock = std::chrono::steady_clock;
  FrameBench(Engine& e, Clock::time_point launched);
  /// Around each `runFrame`; `sceneDrawn` is the scene the frame draws (loads happen at its end).
  void beforeFrame(const std::string& sceneDrawn);
  void afterFrame();
  /// The figures of the frames after the first `warmup` ones.
  void print(uint64_t warmup) const;

 private:
  struct Frame {
    double ms = 0, logicMs = 0, physicsMs = 0, renderMs = 0;
    double gameSeconds = 0;  // game time the frame advanced
    double cpuMs = 0;        // the process's CPU time at the end of the frame
    int drawCalls = 0;
    double triangles = 0;
    int skyCells = 0;
    int enemies = -1;  // registered with the mission's referee; -1: no referee in the scene
  };
  double bucketMs(int bucket) const;
  Engine& e_;
  Clock::time_point launched_, t0_;
  std::vector<double> lastSeconds_;  // the profile's buckets before the frame
  std::vector<int> physics_, render_;  // the profile buckets of those modules
  std::vector<Frame> frames_;
  double firstFrameMs_ = 0;       // launch to the end of the first frame
  double firstSceneFrameMs_ = 0;  // launch to the end of the first frame of the last scene loaded
  std::string scene_, drawn_;
  std::vector<std::pair<std::string, double>> sceneFrames_;  // each scene's first frame, since launch
  double gameTime0_ = 0;  // game time before the frame
};

}  // namespace sf
