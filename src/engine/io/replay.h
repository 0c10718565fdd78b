// Recorded replays: the inputs and frame times of a run, written as scenario-script lines, and
// the game's own playback of the last mission attempt in its view (platform/replay.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/io/input_module.h"
#include "platform/module.h"
#include "platform/random.h"

namespace sf {

/// "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger".
const char* padAxisName(PadAxis a);
bool padAxisFromName(std::string_view name, PadAxis& out);

/// The scenario command that feeds `ev` back exactly ("key W down", "pointer 12.5 40", ...).
std::string commandFor(const InputEvent& ev);

/// What a run or an attempt did, frame by frame.
struct Recording {
  struct Frame {
    double seconds = 0;              // the frame time the main loop gave it
    std::vector<std::string> lines;  // script commands, in the order they were applied
  };
  std::vector<Frame> frames;
  // Where the world stood when the attempt's scene began to load.
  Random random;
  double gameTime = 0, stepAccumulator = 0;
  float timeScale = 1;
  std::string scene;
  /// As a scenario script: `header` comment lines, the seed, frame-time runs, the lines, and "end".
  std::string scriptText(uint64_t seed, const std::string& header) const;
};

class ReplayModule : public EngineModule {
 public:
  explicit ReplayModule(InputModule& input);
  ~ReplayModule() override;
  ReplayModule(const ReplayModule&) = delete;
  ReplayModule& operator=(const ReplayModule&) = delete;
  static ReplayModule* current();

  const char* moduleName() const override { return "replay"; }
  void beginFrame(Engine& e) override;
  void endFrame(Engine& e) override;
  void sceneUnloading(Engine& e) override;
  void sceneLoaded(Engine& e) override;
  void dump(nlohmann::json& out) const override;

  /// The main loop, before each frame: the frame time to run. While an attempt plays back, the
  /// recorded one; otherwise `measured`, written down.
  double frameTime(double measured);
  /// Keeps the whole run from here on (--record), as well as each attempt.
  void recordRun() { run_.emplace(); }
  const std::optional<Recording>& run() const { return run_; }
  /// A script line as it runs (its command text).
  void noteScriptLine(const std::string& text);

  // --- the game's side (platform/replay.h) ---
  void attemptOver();
  bool available() const { return keepAttempts_ && last_.has_value() && !last_->frames.empty(); }
  /// This run's input does not pass the devices (the autopilot's): no attempt can be watched again.
  void keepNoAttempts() { keepAttempts_ = false; }
  bool watch();
  bool watching() const { return playing_ || pending_; }
  bool takeLeaveRequest();
  const std::optional<Recording>& lastAttempt() const { return last_; }

 private:
  bool filter(const InputEvent& ev, bool fromScript);
  void note(std::string line);
  void stopPlayback(Engine& e, bool completed);

  bool keepAttempts_ = true;
  InputModule& input_;
  std::optional<Recording> run_;
  Recording attempt_;  // the scene playing now, from its load
  bool attemptOpen_ = false;
  std::optional<Recording> last_;  // the last attempt that reached an outcome
  Recording snapshot_;             // the world at the last scene unload
  bool pending_ = false, playing_ = false, leave_ = false, outcomeSeen_ = false;
  size_t playFrame_ = 0;
  bool frameOpen_ = false;
  bool applying_ = false;  // feeding the watched attempt's own lines
};

}  // namespace sf
