// A combat world shared by the damage tests and benchmarks: a grid of heavy crates, each a damaged
// enemy (relay and truck destroyer with a deep health pool), over a ground slab, and two
// projectile templates: "shot" (a fast gun bullet) and "bomb" (an explosive that ends at once).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace sf::test {

struct CombatWorld {
  int columns = 20;   // crates along x, 3 units apart
  int rows = 10;      // crates along z
  float bombRadius = 40;

  /// Writes build.json, scenes/Combat.json and the templates into `dir`.
  void write(const std::filesystem::path& dir) const {
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "build.json") << R"({"scenes": ["Combat"], "layers": ["Default", "TransparentFX",
        "Ignore Raycast", "", "Water", "UI", "", "", "Player", "Enemy", "Terrain", "Projectile"]})";
    std::ofstream(dir / "physics.json") << R"({"ignoreLayerCollisions": [["Projectile", "Projectile"]]})";
    std::string objects = R"({"name": "Ground", "tag": "Terrain", "position": [0, -1, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [400, 2, 400]}}]})";
    for (int i = 0; i < columns * rows; ++i) {
      float x = float(i % columns) * 3 - float(columns) * 1.5f, z = float(i / columns) * 3;
      objects += R"(, {"name": "Crate", "tag": "Enemy", "position": [)" + std::to_string(x) + ", 0.5, " +
                 std::to_string(z) + R"(], "components": [{"type": "Rigidbody", "fields": {"mass": 50}},
          {"type": "BoxCollider"}, {"type": "DamageControl"},
          {"type": "TruckDestroyer", "fields": {"health": 1e6, "blameHealth": 0}}]})";
    }
    std::ofstream(dir / "scenes/Combat.json") << R"({"objects": [)" + objects + "]}";
    std::ofstream(dir / "templates/shot.json") << R"({"root": {"name": "shot", "tag": "Bullet", "layer": "Projectile",
        "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider", "fields": {"radius": 0.2}},
          {"type": "MoverBullet", "fields": {"RigidbodyProjectile": true, "Lifetime": 2, "Speed": 5000, "SpeedMax": 5000}},
          {"type": "Damage", "fields": {"Damage": 1}}]}})";
    std::ofstream(dir / "templates/bomb.json") << R"({"root": {"name": "bomb", "tag": "Bullet", "layer": "Projectile",
        "components": [{"type": "Damage", "fields": {"Damage": 1, "Explosive": true, "ExplosionRadius": )" +
        std::to_string(bombRadius) + R"(, "ExplosionForce": 20000}}]}})";
  }
  int crates() const { return columns * rows; }
};

}  // namespace sf::test
