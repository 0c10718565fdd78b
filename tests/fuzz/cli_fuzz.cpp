// The command line on arbitrary words (NUL-separated): a run, help, or exit code 2 with a line.
#include <string>
#include <vector>

#include "app/cli.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  std::vector<std::string> words{"skyfang"};
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(cur);
      cur.clear();
    } else {
      cur += char(data[i]);
    }
  }
  words.push_back(cur);
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  AppOptions o;
  CliResult r = parseCommandLine(int(argv.size()), argv.data(), o);
  if (r.exitCode != -1 && r.exitCode != 0 && r.exitCode != 2) __builtin_trap();
  if (r.exitCode == 2 && r.output.rfind("skyfang: ", 0) != 0) __builtin_trap();  // no line naming the fault
  if (r.exitCode == -1 && o.scene) {
    static const std::vector<std::string> build{"startup", "Loading", "main menu", "Sea", "Sea 1"};
    std::string error;
    std::string name = resolveSceneName(*o.scene, build, fuzz::dataDir() / "scenes", error);
    if (name.empty() == error.empty()) __builtin_trap();  // a name and an error, or neither
  }
  return 0;
}
