// Shared set-up of the loader fuzz targets: a throw-away data folder beside the game's real one, and
// a headless engine wired as the game wires it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/engine.h"
#include "engine/script.h"

namespace sf::fuzz {

namespace fs = std::filesystem;

/// A data folder of its own that holds the game's build list, scenes and templates (scenes/ and
/// templates/ link to the real files) beside the file a target writes.
inline const fs::path& dataDir() {
  static fs::path dir = [] {
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/skyfang-fuzz-XXXXXX";
    fs::path d = mkdtemp(tmpl.data());
    fs::path real = SKYFANG_DATA_DIR;
    fs::copy_file(real / "build.json", d / "build.json");
    fs::copy_file(real / "physics.json", d / "physics.json");
    fs::copy_file(real / "touch_bindings.json", d / "touch_bindings.json");
    fs::create_directories(d / "scenes");
    fs::create_directories(d / "templates");
    for (const char* sub : {"scenes", "templates"})
      for (const auto& t : fs::directory_iterator(real / sub))
        fs::create_symlink(fs::absolute(t.path()), d / sub / t.path().filename());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(dataDir(), ec);
    });
    return d;
  }();
  return dir;
}

inline void writeFile(const fs::path& p, const uint8_t* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

/// A headless engine with every module and type the game has, logging nowhere.
inline std::unique_ptr<Engine> makeEngine() {
  static bool commands = (registerScriptCommands(), true);
  (void)commands;
  EngineConfig cfg;
  cfg.dataDir = dataDir();
  cfg.logToStderr = false;
  cfg.logLevel = LogLevel::Off;
  cfg.headless = true;
  auto e = std::make_unique<Engine>(cfg);
  e->loadBuildList();
  AppOptions o;
  o.headless = true;
  wirePhysics(*e, o);
  wireVideo(*e, o);
  wireInputAudio(*e, o);
  wireGame(*e, o);
  return e;
}

/// One engine kept across inputs (wiring one costs more than most inputs), made afresh every
/// `renewEvery` inputs, or at once with `renew`, so what the inputs leave behind stays bounded. It
/// is never destroyed at exit: the modules' own statics may be gone by then.
inline Engine& sharedEngine(int renewEvery = 500, bool renew = false) {
  static Engine* e = nullptr;
  static int uses = 0;
  if (!e || renew || ++uses % renewEvery == 0) {
    delete e;
    e = nullptr;
    e = makeEngine().release();
  }
  return *e;
}

}  // namespace sf::fuzz
