// A headless game over a small data folder for the scripted combat set's tests: a scene "A" made of
// the objects a test gives, templates written by name, and input fed as a player would.
#pragma once

#include <string>

#include "engine/io/input_module.h"
#include "support/game_fixture.h"

namespace sf::test {

class ScriptedFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    data_.write("physics.json", R"({"gravity": [0, -9.81, 0], "ignoreLayerCollisions": []})");
  }
  void writeTemplate(const std::string& name, const std::string& rootJson) {
    data_.write("templates/" + name + ".json", R"({"root": )" + rootJson + "}");
  }
  /// Starts the game in a scene of these objects (a JSON array's contents).
  void boot(const std::string& objects) {
    data_.write("scenes/A.json", R"({"objects": [)" + objects + "]}");
    engine_.reset();  // a table of cases boots once per case; the old engine must go first
    startGame();
    engine_->loadFirstScene("A");
  }
  InputModule* input() { return service<InputModule>(); }
  /// Input events reach the game at the start of the next frame, in the order given.
  void key(Key k, bool down) {
    InputEvent e;
    e.kind = InputEvent::KeyEvent;
    e.key = k;
    e.down = down;
    input()->queue(e);
  }
  void pointer(bool down) {
    InputEvent e;
    e.kind = InputEvent::PointerButton;
    e.button = 0;
    e.down = down;
    input()->queue(e);
  }
  void padButton(PadButton b, bool down) {
    InputEvent e;
    e.kind = InputEvent::PadAdded;
    e.id = 7;
    input()->queue(e);
    e.kind = InputEvent::PadButtonEvent;
    e.padButton = b;
    e.down = down;
    input()->queue(e);
  }
};

}  // namespace sf::test
