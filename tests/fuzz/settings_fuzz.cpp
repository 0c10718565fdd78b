// The settings file on arbitrary bytes: it is read (each bad value a warning), moved aside, or
// refused; what the game then stores reads back as the same settings.
#include <filesystem>

#include "fuzz_support.h"
#include "game/settings/GameSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sf;
  namespace fs = std::filesystem;
  static Engine* logs = [] {  // an engine only for its log, which goes nowhere
    EngineConfig cfg;
    cfg.logToStderr = false;
    cfg.logLevel = LogLevel::Off;
    return new Engine(cfg);
  }();
  (void)logs;
  fs::path dir = fuzz::dataDir() / "settings";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string file = (dir / "settings.json").string();
  fuzz::writeFile(file, data, size);
  (void)settings::checkNamedFile(file);
  settings::open(file);
  const GameSettings read = settings::current();
  if (settings::path().empty()) return 0;
  settings::save();
  settings::open(file);
  if (!(settings::current() == read)) __builtin_trap();  // what was stored is not what reads back
  return 0;
}
