// The parsed command line of the skyfang executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace sf {

class Engine;

struct AppOptions {
  bool headless = false;
  std::optional<std::string> scene;  // name or build index
  std::optional<int> mission;
  std::optional<uint64_t> frames;
  std::optional<double> seconds;
  std::optional<double> dt;  // fixed frame time; headless default 1/60
  uint64_t seed = 1;
  std::string script;
  std::string record;  // --record: the run's inputs and frame times, written as a script at exit
  std::string dump;
  std::string prefs;
  std::string settings;  // settings file; empty: the defaults, kept in memory (main fills in the user's)
  std::string quality;   // --quality: the preset for this run only
  LogLevel logLevel = LogLevel::Info;
  // video
  std::string screenshot;
  int width = 800;
  int height = 480;
  bool sizeGiven = false;  // --width or --height: a window of exactly that size
  bool fullscreen = false;
  bool vsync = true;
  bool windowFlags = false;  // --fullscreen, --windowed or --no-vsync given: they win over the settings
  // run modes
  std::string bench;  // --bench scenario: "frames"
  bool bot = false;   // --bot: the autopilot flies
  bool humanBot = false;  // --bot human: with a person's hands, eyes and reaction time
  bool passiveBot = false;  // --bot passive: starts the mission, then no input at all
  int soak = 0;       // --soak N: passes of the whole campaign through the menus
  std::string dataDir;  // --data DIR (default: the source tree's data/ or the one beside the binary)
};

// The scenario commands of every area (app/wire_commands.cpp).
void registerScriptCommands();

// Each area wires its modules into the engine here (app/wire_*.cpp); called in this order
// before the first scene loads.
void wirePhysics(Engine& e, const AppOptions& o);
void wireVideo(Engine& e, const AppOptions& o);
void wireInputAudio(Engine& e, const AppOptions& o);
void wireGame(Engine& e, const AppOptions& o);
// --bot (app/bot_pilot.cpp), after the input modules.
void wireBot(Engine& e, const AppOptions& o);
/// After wireGame: the campaign soak of --soak (app/soak.cpp).
void wireSoak(Engine& e, const AppOptions& o);

/// A memory figure of this process from /proc/self/status ("VmRSS") in MB.
double procMemoryMb(const char* field);

}  // namespace sf
