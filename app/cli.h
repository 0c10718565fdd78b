// Command-line parsing, separate from main so tests can drive it.
#pragma once

#include <string>

#include "app/options.h"

namespace sf {

struct CliResult {
  int exitCode = -1;   // -1: run the game; 0: printed help/version; 2: bad flag
  std::string output;  // what to print before exiting
};

CliResult parseCommandLine(int argc, const char* const* argv, AppOptions& o);
extern const char* const kUsage;

}  // namespace sf
