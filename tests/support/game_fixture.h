// A headless engine with every module the game uses (physics, render components, input, GUI, audio)
// over a throw-away data folder, or over the game's own data.
#pragma once

#include "app/options.h"
#include "engine/script.h"
#include "support/fixture.h"
#include "support/game_world.h"

namespace sf::test {

class GameFixture : public EngineFixture {
 protected:
  /// Wires the modules as a headless run of the game would, over this fixture's data folder.
  Engine& startGame() { return wire(start()); }
  /// The same over the game's real data folder (and, when given, a preferences file).
  Engine& startRealGame(const std::string& prefs = "") {
    EngineConfig cfg;
    cfg.dataDir = SKYFANG_DATA_DIR;
    cfg.prefsPath = prefs;
    cfg.logToStderr = false;
    cfg.logLevel = LogLevel::Debug;
    engine_ = std::make_unique<Engine>(cfg);
    engine_->loadBuildList();
    return wire(*engine_);
  }
  /// Runs these script lines (times count from the frame this is called in).
  void script(const std::string& text) { engine_->addModule(ScriptRunner::fromText(text, "test script")); }
  /// Closes a mission's objective panel as its START button does, so the clock runs.
  void closeObjectivePanel() {
    if (Object* ui = findObject("UI Root")) ui->sendMessage("objfuntion");
  }

 private:
  Engine& wire(Engine& e) { return wireHeadlessGame(e); }
};

}  // namespace sf::test
