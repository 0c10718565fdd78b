// Scene pieces for the enemy tests and benchmarks: routes of waypoints, and a world over the game's
// own templates with a stand-in player.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "support/game_fixture.h"

namespace sf::test {

inline std::string vec3Json(Vec3 v) {
  std::string s = "[";
  s += std::to_string(v.x);
  s += ", ";
  s += std::to_string(v.y);
  s += ", ";
  s += std::to_string(v.z);
  return s + "]";
}

/// A route object `name` with waypoint children `name`/P0.. at `points` (world positions).
inline std::string routeJson(const std::string& name, const std::vector<Vec3>& points, bool pingPong = false) {
  std::string refs, kids;
  for (size_t i = 0; i < points.size(); ++i) {
    std::string p = "P" + std::to_string(i);
    refs += (i ? ", \"@" : "\"@") + name + "/" + p + "\"";
    kids += std::string(i ? ", " : "") + R"({"name": ")" + p + R"(", "position": )" + vec3Json(points[i]) +
            R"(, "components": [{"type": "PatrolPoint"}]})";
  }
  return R"({"name": ")" + name + R"(", "components": [{"type": "PatrolRoute", "fields": {"pingPong": )" +
         (pingPong ? "true" : "false") + R"(, "patrolPoints": [)" + refs + R"(]}}], "children": [)" + kids + "]}";
}

/// The stand-in player: a static sphere on the "Player" layer (radius 1) at `at`.
inline std::string playerJson(Vec3 at, const char* layer = "Player") {
  return R"({"name": "Player", "tag": "Player", "layer": ")" + std::string(layer) + R"(", "position": )" + vec3Json(at) +
         R"(, "components": [{"type": "SphereCollider", "fields": {"radius": 1}}]})";
}

/// A static box (a wall, a rock) of `size` centred at `at`.
inline std::string boxJson(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
  return R"({"name": ")" + name + R"(", "position": )" + vec3Json(at) +
         R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + vec3Json(size) +
         R"(, "isTrigger": )" + (trigger ? "true" : "false") + "}}]}";
}

/// A scene over a throw-away data folder with a "shot" template (tag "Shot", no mover, so each
/// copy stays where it was fired) for the guns to fire.
class EnemyWorld : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    data_.write("templates/shot.json", R"({"root": {"name": "shot", "tag": "Shot"}})");
  }
  void boot(const std::string& objects) {
    data_.write("scenes/A.json", R"({"objects": [)" + objects + "]}");
    startGame();
    engine_->loadFirstScene("A");
  }
  /// Copies of "shot" within `radius` of `at`.
  static int shotsNear(Vec3 at, float radius = 3) {
    int n = 0;
    for (Object* o : findAllWithTag("Shot"))
      if (distance(o->position(), at) < radius) ++n;
    return n;
  }
  template <class T>
  static T* on(const std::string& path) {
    Object* o = findObject(path);
    return o ? o->getComponent<T>() : nullptr;
  }
};

}  // namespace sf::test
