// A headless engine over a throw-away data folder that a test fills with scenes and templates.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "support/worlds.h"

namespace sf::test {

/// An engine over its own data folder; `frames(n)` runs n frames of `dt`.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::dropDetachedState();  // what code run with no engine kept (settings opened before one)
    data_.write("build.json", R"({"scenes": ["startup", "Loading", "main menu", "A", "B"],
                                  "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                                             "Player", "Enemy", "Terrain", "Projectile"]})");
  }
  /// Creates the engine (after the test has written its data and registered nothing yet).
  Engine& start(const std::string& prefs = "") {
    EngineConfig cfg;
    cfg.dataDir = data_.path();
    cfg.prefsPath = prefs;
    cfg.logToStderr = false;
    cfg.logLevel = LogLevel::Debug;
    engine_ = std::make_unique<Engine>(cfg);
    engine_->loadBuildList();
    return *engine_;
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  int logCount(const std::string& text) const { return engine_->logger().count(text); }
  void TearDown() override { engine_.reset(); }

  TempDir data_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace sf::test
