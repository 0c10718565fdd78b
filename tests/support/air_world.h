// A headless world for the enemy aircraft: a "Player" target, the objects a test places, a
// "missile" template for the launchers and an "obstacle" wall template; the aircraft tests and
// the air combat benchmark share it.
#pragma once

#include <string>

#include "platform/engine.h"
#include "support/enemy_world.h"
#include "support/game_fixture.h"

namespace sf::test {

class AirWorld : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    data_.write("templates/m.json", R"({"root": {"name": "m", "tag": "missile"}})");
    data_.write("templates/shell.json", R"({"root": {"name": "shell", "tag": "bullet"}})");
  }
  /// Starts scene "A": the player at `player` (no collider unless `playerBox`) and `objects`.
  void boot(const std::string& objects, Vec3 player = {0, 100, 0}, bool playerBox = false) {
    const std::string box = playerBox ? R"(, "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 4]}}])" : "";
    data_.write("scenes/A.json", R"({"objects": [{"name": "Player", "tag": "Player", "layer": "Player", "position": )" +
                                     vec3Json(player) + box + "}" +
                                     (objects.empty() ? "" : ",\n" + objects) + "]}");
    startGame();
    beforeLoad();
    engine_->loadFirstScene("A");
  }
  /// Registers a test's own component types before the scene loads.
  virtual void beforeLoad() {}
  template <class T>
  static T* on(const std::string& path) {
    Object* o = findObject(path);
    return o ? o->getComponent<T>() : nullptr;
  }
};

}  // namespace sf::test
