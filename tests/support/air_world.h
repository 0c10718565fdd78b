// Worlds for the enemy aircraft: a headless fixture with a "Player" target, the objects a test
// places and "missile" and "shell" templates for the launchers; and the air battle over the
// game's own templates that the tests and the air combat benchmark share.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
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

/// An air battle over the game's own aircraft templates: a camera, a hovering "Player" box at (0, 100, 0)
/// over a sea, `jets` jets on a ring of 600 at 250 high and `helicopters` attack helicopters on a
/// ring of 300 between 70 and 130 high, all facing the player. Shared by tests and benchmarks.
struct AirCombatWorld {
  int jets = 30;
  int helicopters = 30;

  /// Writes build.json and scenes/AirCombat.json into `dir`, with its templates and physics.json
  /// pointing at the game's.
  void write(const std::filesystem::path& dir) const {
    std::filesystem::create_directories(dir / "scenes");
    // The game's templates and collision rules, with a build list of this one scene.
    const std::filesystem::path data = SKYFANG_DATA_DIR;
    std::error_code ec;
    std::filesystem::create_directory_symlink(data / "templates", dir / "templates", ec);
    std::filesystem::create_symlink(data / "physics.json", dir / "physics.json", ec);
    std::ofstream(dir / "build.json") << R"({"scenes": ["AirCombat"], "layers": ["Default", "TransparentFX",
        "Ignore Raycast", "", "Water", "UI", "", "", "Player", "Enemy", "Terrain", "Projectile", "EnemyProjectile"]})";
    std::string objects = R"({"name": "Main Camera", "position": [0, 110, -30], "components": [
        {"type": "Camera", "fields": {"isMain": true}}, {"type": "AudioListener"}]},
      {"name": "Sea", "tag": "water", "layer": "Water", "components": [
        {"type": "BoxCollider", "fields": {"size": [4000, 2, 4000], "center": [0, -1, 0]}}]},
      {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 100, 0], "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"size": [4, 3, 10]}}]})";
    auto ring = [&](const char* tmpl, int n, float radius, auto height) {
      for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const Vec3 at{radius * std::sin(a), height(i), radius * std::cos(a)};
        const float yaw = std::fmod(a * kRadToDeg + 180, 360.0f);
        objects += std::string(R"(, {"template": ")") + tmpl + R"(", "name": ")" + tmpl + std::to_string(i) +
                   R"(", "position": )" + vec3Json(at) + R"(, "euler": [0, )" + std::to_string(yaw) + ", 0]}";
      }
    };
    ring("enemy_jet", jets, 600, [](int) { return 250.0f; });
    ring("enemy_helicopter", helicopters, 300, [](int i) { return 70.0f + float(i % 7) * 10; });
    std::ofstream(dir / "scenes/AirCombat.json") << R"({"objects": [)" + objects + "]}";
  }
};

}  // namespace sf::test
