// A headless engine with every module the game uses (physics, render components, input, GUI, audio)
// over a throw-away data folder, or over the game's own data.
#pragma once

#include "app/options.h"
#include "engine/script.h"
#include "game/register.h"
#include "support/fixture.h"
#include "support/game_world.h"

namespace sf::test {

class GameFixture : public EngineFixture {
 protected:
  /// Each test starts from the statics a fresh run has, whatever ran before it in this process.
  void SetUp() override {
    resetGameStatics();
    EngineFixture::SetUp();
  }
  /// Wires the modules as a headless run of the game would, over this fixture's data folder.
  Engine& startGame() { return wire(start()); }
  /// The same over the game's real data folder (and, when given, a preferences file).
  Engine& startRealGame(const std::string& prefs = "", const std::string& dataDir = SKYFANG_DATA_DIR) {
    EngineConfig cfg;
    cfg.dataDir = dataDir;
    cfg.prefsPath = prefs;
    cfg.logToStderr = false;
    cfg.logLevel = LogLevel::Debug;
    engine_ = std::make_unique<Engine>(cfg);
    engine_->loadBuildList();
    return wire(*engine_);
  }
  /// Runs these script lines (times count from the frame this is called in).
  void script(const std::string& text) { engine_->addModule(ScriptRunner::fromText(text, "test script")); }
  /// Runs frames until the scene is `name` (at most `limit` frames).
  bool runUntilScene(const std::string& name, int limit = 400) {
    for (int i = 0; i < limit && sceneName() != name; ++i) frames(1);
    return sceneName() == name;
  }
  /// Whether the object at `path` is showing.
  bool shown(const std::string& path) {
    Object* o = engine_->world().findByPath(path);
    return o && o->activeInHierarchy();
  }
  /// Loads mission m of the real game as the menu's play buttons do and waits for its scene.
  bool openMission(int m) {
    engine_->loadFirstScene("main menu");
    frames(1);
    findObject("UI Root")->sendMessage("TalvorinPlayLevelBriefing", Value(m));
    for (int i = 0; i < 400 && (sceneName() == "main menu" || sceneName() == "Loading"); ++i) frames(1);
    frames(1);
    return sceneName() != "main menu" && sceneName() != "Loading";
  }
  /// Closes a mission's objective panel as its START button does, so the clock runs.
  void closeObjectivePanel() {
    if (Object* ui = findObject("UI Root")) ui->sendMessage("objfuntion");
  }

  // A preferences file of the test's own, for tests that launch the game over saved progress.
  TempDir prefsDir_;
  const std::string prefsFile_ = (prefsDir_.path() / "prefs.json").string();

 private:
  Engine& wire(Engine& e) { return wireHeadlessGame(e); }
};

}  // namespace sf::test
