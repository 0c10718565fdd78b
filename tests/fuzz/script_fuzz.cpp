// Scenario scripts on arbitrary text: parsing refuses with ScriptError or gives lines that run.
#include <string>

#include "engine/scene.h"
#include "engine/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<ScriptRunner> script;
  static bool commands = (registerScriptCommands(), true);
  (void)commands;
  try {
    script = ScriptRunner::fromText(text, "fuzz.txt");
  } catch (const ScriptError&) {
    return 0;
  }
  // Lines that write files (a dump, a screenshot) are parsed but never run here.
  if (text.find("dump") != std::string::npos || text.find("screenshot") != std::string::npos) return 0;
  // What parses also runs: over the game's data, a few frames, with whatever the lines do.
  static bool quit = true;
  Engine& e = fuzz::sharedEngine(500, quit);
  if (quit) e.loadFirstScene("startup");
  e.addModule(std::move(script));
  for (int i = 0; i < 4 && !e.quitRequested(); ++i) e.runFrame(1.0 / 60.0);
  quit = e.quitRequested();
  return 0;
}
