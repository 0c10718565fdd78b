// Scenario scripts for headless runs: one command per line, "@<frame> <command>" or
// "@<seconds>s <command>", '#' comments. Times count run time (frames x frame time), not game time.
// Modules register their own commands (key, pointer, screenshot, ...) before a script is parsed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/module.h"

namespace sf {

class Engine;

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// What a parsed command does when its time comes.
using ScriptAction = std::function<void(Engine&)>;
/// Parses the arguments of one command: the words after its name, and the raw text after its name
/// (for commands such as `set` that take JSON). Throws ScriptError with a short reason.
using ScriptParser = std::function<ScriptAction(const std::vector<std::string>& args, const std::string& rest)>;

class ScriptCommands {
 public:
  /// The process-wide table; the engine's own commands are registered by registerCoreCommands().
  static ScriptCommands& instance();
  void add(std::string name, ScriptParser parser);
  const ScriptParser* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, ScriptParser> parsers_;
};

/// send, load, timescale, set, spawn, place, destroy, dump, quit.
void registerCoreCommands();

struct ScriptLine {
  int lineNumber = 0;
  bool atSeconds = false;
  double when = 0;  // frame number, or seconds of run time
  std::string text;
  ScriptAction action;
};

/// Runs due lines at the start of each frame. A recording (see --record) also carries the seed and
/// the frame time of every frame ("dt" runs) up to its "end"; the main loop reads those.
class ScriptRunner : public EngineModule {
 public:
  /// A run of frames from `first` on, `count` of them, each of `seconds`.
  struct FrameTimeRun {
    uint64_t first = 0, count = 0;
    double seconds = 0;
  };
  /// Throws ScriptError naming the file and line for an unknown command or a bad line.
  static std::unique_ptr<ScriptRunner> fromFile(const std::string& path);
  static std::unique_ptr<ScriptRunner> fromText(const std::string& text, const std::string& fileName = "<script>");
  const char* moduleName() const override { return "script"; }
  void beginFrame(Engine& e) override;
  bool finished() const { return next_ >= lines_.size(); }
  /// True when the script gives frame times: the run takes them and ends at endsAtFrame().
  bool givesFrameTimes() const { return !frameTimes_.empty(); }
  /// The frame time of frame `frame` (0 first); only for frame < endsAtFrame().
  double frameTime(uint64_t frame) const;
  uint64_t endsAtFrame() const { return endFrame_; }
  std::optional<uint64_t> seed() const { return seed_; }
  /// Called with each line's command text as it runs (the recorder writes them down).
  void setLineObserver(std::function<void(const std::string&)> f) { observer_ = std::move(f); }

 private:
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  std::vector<FrameTimeRun> frameTimes_;
  mutable size_t lastRun_ = 0;
  uint64_t endFrame_ = 0;
  std::optional<uint64_t> seed_;
  std::function<void(const std::string&)> observer_;
};

}  // namespace sf
