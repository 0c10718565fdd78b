// Scenario scripts for headless runs: one command per line, "@<frame> <command>" or
// "@<seconds>s <command>", '#' comments. Times count run time (frames x frame time), not game time.
// Modules register their own commands (key, pointer, screenshot, ...) before a script is parsed.
#pragma once

#include <functional>
#include <map>
#include <memory>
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

/// Runs due lines at the start of each frame.
class ScriptRunner : public EngineModule {
 public:
  /// Throws ScriptError naming the file and line for an unknown command or a bad line.
  static std::unique_ptr<ScriptRunner> fromFile(const std::string& path);
  static std::unique_ptr<ScriptRunner> fromText(const std::string& text, const std::string& fileName = "<script>");
  const char* moduleName() const override { return "script"; }
  void beginFrame(Engine& e) override;
  bool finished() const { return next_ >= lines_.size(); }

 private:
  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
};

}  // namespace sf
