// A ground and sea battle of the game's own enemy templates around a hovering stand-in player,
// every enemy within its range and in sight: soldiers close in, trucks and tanks on circular
// routes, AA guns, gunboats and warships further out. Shared by the benchmark and the scenario test.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/enemy_world.h"

namespace sf::test {

struct GroundBattle {
  int soldiers = 60, vehicles = 70, aaGuns = 30, boats = 25, warships = 15;
  int total() const { return soldiers + vehicles + aaGuns + boats + warships; }

  /// The body of a scene's "objects" list.
  std::string objects() const {
    std::string s = R"({"name": "Ground", "tag": "Terrain", "layer": "Terrain", "position": [0, -0.5, 0],
      "components": [{"type": "BoxCollider", "fields": {"size": [1200, 1, 1200]}}]},)";
    s += R"({"name": "Main Camera", "position": [0, 40, -30], "components": [{"type": "Camera", "fields": {"isMain": true}}]},)";
    s += playerJson({0, 25, 0});
    auto ring = [](float r, float a, float y = 0) { return Vec3(r * std::sin(a), y, r * std::cos(a)); };
    auto place = [&](const std::string& tmpl, const std::string& name, Vec3 at, float yaw, const std::string& set) {
      s += R"(, {"template": ")" + tmpl + R"(", "name": ")" + name + R"(", "position": )" + vec3Json(at) +
           R"(, "euler": [0, )" + std::to_string(yaw) + ", 0]" + (set.empty() ? "" : R"(, "set": {".": )" + set + "}") + "}";
    };
    auto route = [&](const std::string& name, float r, float y) {
      std::vector<Vec3> pts;
      for (int k = 0; k < 8; ++k) pts.push_back(ring(r, float(k) * 0.785398f, y));
      s += ", " + routeJson(name, pts);
    };
    const float tau = 6.2831853f;
    for (int i = 0; i < soldiers; ++i)
      place("enemy_soldier", "Soldier " + std::to_string(i), ring(35 + float(i % 4) * 8, tau * float(i) / float(soldiers)),
            float(i * 37 % 360), "");
    const int routes = 10;
    for (int k = 0; k < routes; ++k) route("Road " + std::to_string(k), 95 + float(k) * 6, 0);
    for (int i = 0; i < vehicles; ++i) {
      int k = i % routes;
      float a = tau * float(i / routes) / float((vehicles + routes - 1) / routes) + float(k) * 0.3f;
      std::string set = R"({"TruckBehaviours": {"patrolRoute": "@Road )" + std::to_string(k) + R"("}})";
      place(i % 7 < 4 ? "enemy_truck" : "enemy_tank", "Vehicle " + std::to_string(i), ring(95 + float(k) * 6, a),
            a * 57.29578f + 90, set);
    }
    for (int i = 0; i < aaGuns; ++i)
      place("enemy_aa_gun", "AA " + std::to_string(i), ring(150 + float(i % 3) * 10, tau * float(i) / float(aaGuns) + 0.1f),
            0, "");
    route("Lane", 130, 0.2f);
    for (int i = 0; i < boats; ++i)
      place("enemy_gunboat", "Boat " + std::to_string(i), ring(130, tau * float(i) / float(boats), 0.2f), 0,
            R"({"PatrolMoveController": {"patrolRoute": "@Lane"}})");
    route("Deep", 185, 0.5f);
    for (int i = 0; i < warships; ++i)
      place("enemy_destroyer", "Warship " + std::to_string(i), ring(185, tau * float(i) / float(warships), 0.5f), 0,
            R"({"PatrolMoveController": {"patrolRoute": "@Deep"}})");
    return s;
  }

  /// A data folder at `dir` with the game's own data (linked) and this battle as scenes/Battle.json.
  void writeData(const std::filesystem::path& dir) const { writeScene(dir, objects()); }

  /// The same with any list of objects as the scene.
  static void writeScene(const std::filesystem::path& dir, const std::string& objects) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(SKYFANG_DATA_DIR)) {
      fs::path to = dir / e.path().filename();
      if (e.path().filename() == "scenes") continue;
      std::error_code ec;
      fs::remove_all(to, ec);
      fs::create_symlink(e.path(), to);
    }
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "Battle.json") << R"({"objects": [)" << objects << "]}";
  }
};

}  // namespace sf::test
