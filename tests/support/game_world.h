// The game's own modules and data, wired headless, and the crowds of enemy models that campaign
// scenes hold; shared by tests and benchmarks.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/engine.h"
#include "engine/script.h"
#include "platform/engine.h"

namespace sf::test {

/// Wires the modules as a headless run of the game would (physics, input, GUI, audio, game types);
/// with `render`, the offscreen renderer too, as for a run that takes a picture.
inline Engine& wireHeadlessGame(Engine& e, bool render = false) {
  AppOptions o;
  o.headless = true;
  if (render) o.screenshot = "unused.png";  // only wanted so the renderer comes up; never written here
  registerScriptCommands();
  wirePhysics(e, o);
  wireVideo(e, o);
  wireInputAudio(e, o);
  wireGame(e, o);
  return e;
}

/// An engine over the game's own data folder, every module wired, build list loaded.
inline std::unique_ptr<Engine> realGame(bool render = false) {
  EngineConfig cfg;
  cfg.dataDir = SKYFANG_DATA_DIR;
  cfg.logToStderr = false;
  auto e = std::make_unique<Engine>(cfg);
  wireHeadlessGame(*e, render);
  e->loadBuildList();
  return e;
}

/// The names of the enemy model templates (data/templates/model_*.json), sorted.
inline std::vector<std::string> enemyModelTemplates() {
  std::vector<std::string> out;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(SKYFANG_DATA_DIR) / "templates")) {
    std::string n = f.path().stem().string();
    if (n.rfind("model_", 0) == 0 && f.path().extension() == ".json") out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

/// `n` copies of the enemy models, taking the templates in turn, on a grid `spacing` apart
/// centred on `centre`.
inline std::vector<Object*> placeEnemyModels(int n, Vec3 centre = {0, 0, 0}, float spacing = 25) {
  std::vector<std::string> names = enemyModelTemplates();
  std::vector<Object*> out;
  int side = 1;
  while (side * side < n) ++side;
  for (int i = 0; i < n && !names.empty(); ++i) {
    Vec3 p = centre + Vec3(float(i % side - side / 2) * spacing, 0, float(i / side - side / 2) * spacing);
    if (Object* o = instantiate(names[size_t(i) % names.size()], p)) out.push_back(o);
  }
  return out;
}

}  // namespace sf::test
