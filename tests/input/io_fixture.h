// A headless engine with the input, device and GUI modules and the io types registered; scripts
// drive it as a scenario would. Shared by the input and GUI tests.
#pragma once

#include <memory>
#include <string>

#include "engine/io/device_module.h"
#include "engine/io/gui_module.h"
#include "engine/io/input_module.h"
#include "engine/io/io.h"
#include "engine/script.h"
#include "support/fixture.h"
#include "platform/device.h"

namespace sf::test {

class IoFixture : public EngineFixture {
 protected:
  /// Starts the engine with the io modules; `script` lines run as in a headless scenario.
  Engine& startIo(const std::string& script = "") {
    start();
    return addIo(script);
  }
  /// Adds the io modules to the started engine (after any renderer, as the app does).
  Engine& addIo(const std::string& script = "") {
    Engine& e = *engine_;
    registerIoTypes(e.types());
    registerIoCommands();
    input_ = e.addModule(std::make_unique<InputModule>());
    device_ = e.addModule(std::make_unique<DeviceModule>(true));
    gui_ = e.addModule(std::make_unique<GuiModule>());
    device::setScreenSize(screenW_, screenH_);
    if (!script.empty()) e.addModule(ScriptRunner::fromText(script, "test.txt"));
    return e;
  }
  void loadScene(const std::string& objectsJson) {
    data_.write("scenes/A.json", "{\"objects\": [" + objectsJson + "]}");
    engine_->loadFirstScene("A");
  }

  int screenW_ = 800, screenH_ = 480;
  InputModule* input_ = nullptr;
  DeviceModule* device_ = nullptr;
  GuiModule* gui_ = nullptr;
};

}  // namespace sf::test
