// Command-line parsing, separate from main so tests can drive it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"

namespace sf {

struct CliResult {
  int exitCode = -1;   // -1: run the game; 0: printed help/version; 2: bad flag
  std::string output;  // what to print before exiting
};

CliResult parseCommandLine(int argc, const char* const* argv, AppOptions& o);
/// Prints a result that ends the run: line by line, each cut to a few kilobytes (a flag's value may
/// be megabytes long), to stdout for help and version, to stderr for a bad flag.
void printCliResult(const CliResult& r);
extern const char* const kUsage;

/// The scene a --scene value names: a build-list name, a build index, a scene file's name, or a
/// scene file's name in other letter case when only one matches. Empty, with the reason (which
/// lists the scenes) in `error`, when it names none.
std::string resolveSceneName(const std::string& asked, const std::vector<std::string>& buildList,
                             const std::filesystem::path& scenesDir, std::string& error);

}  // namespace sf
